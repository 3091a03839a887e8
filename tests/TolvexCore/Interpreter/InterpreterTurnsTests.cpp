/*
 * Checks an interpreter turn step by step: building the request text from the transcript and new
 * speech, parsing the reply, and folding its sentences into the final and open parts. Folding is
 * pinned by hand-written rows and then by a long seeded run, where each turn's result is the next
 * turn's input. After each fold that run checks the ids, the finished flags and the size of the
 * open part. Freezing, the short-speech check and language names are tested apart on small values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "Interpreter/InterpreterTurns.hpp"

namespace tolvex {
namespace {

using Sentence = InterpreterReply::Sentence;

// Arguments follow the field order of InterpretedSentence, since the braced return fills it by
// position.
InterpretedSentence sentence(std::int64_t id, std::string source, std::string translation, std::int64_t rev, bool done,
                             std::optional<bool> joins = std::nullopt) {
    return {id, std::move(source), std::move(translation), rev, done, joins};
}

// `count` distinct words.
std::string words(int count, const std::string& stem = "w") {
    // words(3) gives "w0 w1 w2". Without punctuation the text holds no sentence end, so the word
    // limits can be tested at an exact count.
    std::string text;
    for (int index = 0; index < count; ++index) text += (index > 0 ? " " : "") + stem + std::to_string(index);
    return text;
}

// These constants repeat the request's wording exactly, because the tests compare the full text; a
// new wording in the builder has to be copied here.
const std::string contextLine = "Already translated before (context only, do not repeat): ";
const std::string currentLine =
    "Your current translation of its beginning (keep this wording unless the new words require a change): ";
// Expected when finish is false; the line after it takes its place when finish is true.
const std::string talkingLine = "The speaker may still be talking: the last sentence may be unfinished.";
const std::string stoppedLine = "The speaker has stopped: treat the last sentence as finished.";
// Expected as the last line of the request, after talkingLine, once 16 words follow the last
// sentence end.
const std::string runOnLine =
    "The speech runs on without a sentence end: split it into shorter sentences, but only where both parts are "
    "complete sentences with their own subject and verb (usually before a conjunction that opens a new clause: "
    "\"and I…\", \"but they…\"), so that only the last few words stay unfinished. Never split off words that only "
    "continue the sentence before them (a phrase starting with a preposition, \"with\", \"such as\", \"which\", a "
    "participle, the rest of a list or the verb of an earlier subject): keep them in their sentence, unfinished if "
    "need be.";

InterpreterTranscript eightFinal() {
    InterpreterTranscript transcript{{}, {}, 9};
    for (int id = 1; id <= 8; ++id) {
        // The blanks around the source are there to be stripped: " Said 8. " must be quoted as
        // "Said 8.". Eight sentences are two more than the request quotes, so T1 and T2 must drop
        // out.
        transcript.final.push_back(
            sentence(id, " Said " + std::to_string(id) + ". ", "T" + std::to_string(id), 0, true));
    }
    return transcript;
}

TEST(InterpreterTurns, RequestsReadAsTheModelExpects) {
    // Open sentences are sent again together with the new speech: "one", "two" and "  three\n four
    // " become "one two three four", with runs of whitespace collapsed. Their translations join to
    // "раз два" as the wording to keep.
    const InterpreterTranscript twoOpen{
        {}, {sentence(1, "one", "раз", 0, true), sentence(2, "two", "два", 0, false)}, 3};
    struct Case {
        // "detect" is a special value: the first line then asks for the language to be detected
        // instead of naming it.
        std::string source;
        InterpreterTranscript transcript;
        std::string speech;
        bool finish;
        std::string request;
    };
    // An empty final part reads "(nothing)" and an empty open part "(none)". The line quoting the
    // last final sentence as it was said is left out when there is none.
    for (const auto& [source, transcript, speech, finish, request] : {
             Case{"English", InterpreterTranscript{}, "hello there", false,
                  "Source language: English. Target language: Russian.\n" + contextLine +
                      "(nothing)\nSpeech to translate: \"hello there\"\n" + currentLine + "(none)\n" + talkingLine},
             Case{"English", eightFinal(), "next", true,
                  "Source language: English. Target language: Russian.\n" + contextLine +
                      R"("T3" "T4" "T5" "T6" "T7" "T8")" + "\nThe last of them as it was said: \"Said 8.\"\n" +
                      "Speech to translate: \"next\"\n" + currentLine + "(none)\n" + stoppedLine},
             Case{"detect", twoOpen, "  three\n four ", false,
                  "Source language: detect it from the speech. Target language: Russian.\n" + contextLine +
                      "(nothing)\nSpeech to translate: \"one two three four\"\n" + currentLine + "\"раз два\"\n" +
                      talkingLine},
             Case{"English", InterpreterTranscript{}, "", true,
                  "Source language: English. Target language: Russian.\n" + contextLine +
                      "(nothing)\nSpeech to translate: \"\"\n" + currentLine + "(none)\n" + stoppedLine},
             Case{"English", InterpreterTranscript{}, words(16), false,
                  "Source language: English. Target language: Russian.\n" + contextLine +
                      "(nothing)\nSpeech to translate: \"" + words(16) + "\"\n" + currentLine + "(none)\n" +
                      talkingLine + "\n" + runOnLine},
         }) {
        EXPECT_EQ(Interpreter::buildInterpreterRequest(source, "Russian", transcript, speech, finish), request);
    }
}

TEST(InterpreterTurns, RunOnLineCountsOnlyTheWordsAfterTheLastSentenceEnd) {
    struct Case {
        std::string speech;
        bool runsOn;
    };
    // "We went there." plus 15 words makes 18 in total and still gets no run-on line, and 10 + 6
    // words reach 16 only across a full stop. The count therefore has to start again after a
    // sentence end.
    for (const auto& [speech, runsOn] : {
             Case{words(16), true},
             Case{words(15), false},
             Case{"We went there. " + words(16), true},
             Case{"We went there. " + words(15), false},
             Case{words(10) + ". " + words(6), false},
             Case{words(10) + "?» " + words(16), true},
         }) {
        const std::string request =
            Interpreter::buildInterpreterRequest("English", "Russian", InterpreterTranscript{}, speech, false);
        // The newline is part of the suffix, so the text must stand on a line of its own at the
        // very end.
        EXPECT_EQ(request.ends_with("\n" + runOnLine), runsOn) << speech;
    }
}

TEST(InterpreterTurns, RepliesFoldIntoTheTranscript) {
    // Sentence b starts at rev 1 with joins false, so a row can tell a sentence that was carried
    // over from a new one, which starts at rev 0.
    const auto a = sentence(1, "alpha beta gamma", "А", 0, true);
    const auto b = sentence(2, "delta epsilon zeta", "Б", 1, true, false);
    const auto c = sentence(3, "eta theta iota", "В", 0, false);
    const auto earlier = sentence(7, "Before.", "Раньше.", 0, true);
    const auto done = [](InterpretedSentence s) {
        s.done = true;
        return s;
    };
    // Five sentences of three words make 15 words, far below the word limit, so the number of
    // finished sentences alone decides what moves to final.
    const auto five = [](bool lastDone) {
        std::vector<Sentence> sentences;
        for (int index = 0; index < 5; ++index) sentences.push_back({words(3, "s" + std::to_string(index)), "t", true});
        sentences.back().done = lastDone;
        return InterpreterReply{sentences};
    };
    // From nextId 11 the five sentences get ids 11 to 15, which leaves nextId at 16. The first
    // finalCount of them go to final, so reading final and then open keeps the spoken order.
    const auto fiveFolded = [](std::size_t finalCount, bool lastDone) {
        InterpreterTranscript folded{{}, {}, 16};
        for (int index = 0; index < 5; ++index) {
            const bool isDone = index < 4 || lastDone;
            auto& part = static_cast<std::size_t>(index) < finalCount ? folded.final : folded.open;
            part.push_back(sentence(11 + index, words(3, "s" + std::to_string(index)), "t", 0, isDone));
        }
        return folded;
    };
    struct Case {
        const char* name;
        InterpreterTranscript transcript;
        // A sentence's optional fourth value says that it continues the one before. It sets joins
        // only for the first sentence, and only when something final precedes it; the second
        // sentence in that row keeps joins unset. Turning b's joins from false to true leaves its
        // rev at 1.
        InterpreterReply reply;
        // Two limits move finished sentences to final. At most two stay open, so five finished
        // ones leave three in final. More than 80 open words also push them out: 41 + 40 moves the
        // first, 40 + 40 keeps both. An unfinished sentence stays open even at 200 words.
        InterpreterTranscript folded;
    };
    // The reply replaces the open part, and a sentence that matches an open one by shared words
    // keeps its id: "a b c y" shares 3 of 4 words with "a b c d" and stays id 1, while "a b x y"
    // shares 2 and gets id 2. Open sentences ahead of the first match move to final; with no match
    // at all they are dropped. A changed translation raises rev, as "В" to "В и К" does, but a
    // changed source alone doesn't.
    for (const auto& [name, transcript, reply, folded] : {
             Case{"no sentences", {{earlier}, {a, b, c}, 8}, {}, {{earlier}, {}, 8}},
             Case{"B and C revised, A frozen",
                  {{earlier}, {a, b, c}, 8},
                  {{{"delta epsilon zeta", "Б", true}, {"eta theta iota kappa", "В и К", false}}},
                  {{earlier, done(a)}, {b, sentence(3, "eta theta iota kappa", "В и К", 1, false)}, 8}},
             Case{"an overlap of exactly a half is no match",
                  {{}, {sentence(1, "a b c d", "x", 0, false)}, 2},
                  {{{"a b x y", "y", false}}},
                  {{}, {sentence(2, "a b x y", "y", 0, false)}, 3}},
             Case{"an overlap above a half matches",
                  {{}, {sentence(1, "a b c d", "x", 0, false)}, 2},
                  {{{"a b c y", "x", false}}},
                  {{}, {sentence(1, "a b c y", "x", 0, false)}, 2}},
             Case{"matching goes forward only",
                  {{}, {a, b}, 3},
                  {{{"delta epsilon zeta", "Б", true}, {"alpha beta gamma", "А", false}}},
                  {{done(a)}, {b, sentence(3, "alpha beta gamma", "А", 0, false)}, 4}},
             Case{
                 "the first sentence continues the final part",
                 {{earlier}, {b}, 8},
                 {{{"delta epsilon zeta", "Б", true, true}, {"new words here", "Н", false, true}}},
                 {{earlier},
                  {sentence(2, "delta epsilon zeta", "Б", 1, true, true), sentence(8, "new words here", "Н", 0, false)},
                  9}},
             Case{"nothing final to continue",
                  {},
                  {{{"x y", "z", false, true}}},
                  {{}, {sentence(1, "x y", "z", 0, false)}, 2}},
             Case{"four finished and one open", {{}, {}, 11}, five(false), fiveFolded(2, false)},
             Case{"five finished", {{}, {}, 11}, five(true), fiveFolded(3, true)},
             Case{"81 words over two sentences",
                  {},
                  {{{words(41), "x", true}, {words(40, "v"), "y", false}}},
                  {{sentence(1, words(41), "x", 0, true)}, {sentence(2, words(40, "v"), "y", 0, false)}, 3}},
             Case{"80 words over two sentences",
                  {},
                  {{{words(40), "x", true}, {words(40, "v"), "y", false}}},
                  {{}, {sentence(1, words(40), "x", 0, true), sentence(2, words(40, "v"), "y", 0, false)}, 3}},
             Case{"one sentence of 200 words",
                  {},
                  {{{words(200), "x", false}}},
                  {{}, {sentence(1, words(200), "x", 0, false)}, 2}},
         }) {
        // Whole transcripts are compared, so each row also pins nextId, which grows by one per new
        // id: from 3 to 4 where matching goes forward only.
        EXPECT_EQ(Interpreter::applyInterpreterReply(transcript, reply), folded) << name;
    }
}

// The invariants every turn keeps, checked against all ids given out before it.
void expectInvariants(const InterpreterTranscript& before, const InterpreterTranscript& after,
                      std::set<std::int64_t>& given) {
    // An id in `after` that is not in this set counts as newly given out in this turn.
    std::set<std::int64_t> held;
    for (const InterpretedSentence& each : before.all()) held.insert(each.id);
    std::set<std::int64_t> seen;
    for (const InterpretedSentence& each : after.all()) {
        EXPECT_TRUE(seen.insert(each.id).second) << "id " << each.id << " twice";
        EXPECT_LT(each.id, after.nextId);
        if (!held.contains(each.id)) {
            // `given` outlives the turn, so the id of a sentence dropped several turns ago can't
            // come back unnoticed: it is absent from `held` and its insert fails.
            EXPECT_TRUE(given.insert(each.id).second) << "id " << each.id << " given again";
        }
    }
    for (const InterpretedSentence& each : after.final) EXPECT_TRUE(each.done);
    // Only the last open sentence may be unfinished. Writing index + 1 < size avoids size - 1,
    // which would wrap around for an empty open part.
    for (std::size_t index = 0; index + 1 < after.open.size(); ++index) EXPECT_TRUE(after.open[index].done);
    // The limit counts finished sentences, so an unfinished last one is allowed on top of it: two
    // finished and one unfinished make three.
    const std::size_t unfinished = !after.open.empty() && !after.open.back().done ? 1 : 0;
    EXPECT_LE(after.open.size(), Interpreter::openFinishedSentences + unfinished);
    EXPECT_GE(after.nextId, before.nextId);
}

TEST(InterpreterTurns, RandomAnswersTurnAfterTurnKeepTheInvariants) {
    // The fixed seed makes a failure repeatable, though the distribution's values can differ
    // between standard libraries.
    std::mt19937 random(62);
    const std::vector<std::string> vocabulary = {"we",  "went", "there", "and", "then",  "left", "the", "cat",
                                                 "sat", "on",   "a",     "mat", "слово", "東京", "  ",  "\n"};
    const auto pick = [&random](std::size_t count) {
        // Gives 0 to count - 1. The count must be above zero, because 0 - 1 wraps to the largest
        // size_t.
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const auto randomSource = [&](const InterpreterTranscript& transcript) {
        // About half the time an open sentence's source comes back unchanged, so that the run also
        // exercises matches and kept ids. The empty check must come first, or pick would be called
        // with 0.
        if (!transcript.open.empty() && pick(2) == 0) return transcript.open[pick(transcript.open.size())].source;
        std::string source;
        // Zero words, or nothing but the blank vocabulary entries, give a source without text, so
        // the fold meets empty sentences too.
        for (std::size_t count = pick(12); count > 0; --count) source += vocabulary[pick(vocabulary.size())] + " ";
        return source;
    };
    InterpreterTranscript transcript = Interpreter::emptyTranscript();
    std::set<std::int64_t> given;
    for (int turn = 0; turn < 300; ++turn) {
        nlohmann::json sentences = nlohmann::json::array();
        for (std::size_t count = pick(6); count > 0; --count) {
            // Only two of the five values are booleans. Null, 0 and the string "false" must not
            // make parsing fail, since a reply is required on each turn.
            const nlohmann::json flags[] = {true, false, nullptr, 0, "false"};
            sentences.push_back({{"source", randomSource(transcript)},
                                 {"translation", pick(5) == 0 ? " " : "t" + std::to_string(pick(3))},
                                 {"done", flags[pick(5)]},
                                 {"continues", flags[pick(5)]}});
        }
        // The text opens a code fence and doesn't close it, so the parser has to find the object
        // behind the stray marks.
        const auto reply =
            Interpreter::parseInterpreterReply("```\n" + nlohmann::json{{"sentences", sentences}}.dump());
        // ASSERT ends the test here on failure, because the next statement dereferences the reply.
        ASSERT_TRUE(reply);
        const InterpreterTranscript next = Interpreter::applyInterpreterReply(transcript, *reply);
        expectInvariants(transcript, next, given);
        // Turns 49, 99 and so on up to 299 also freeze the finished sentences, so the following
        // fold starts with no more than the unfinished one open.
        transcript = turn % 50 == 49 ? Interpreter::freezeFinished(next) : next;
    }
    // Keeps the run from passing without testing much: the checks on new ids mean little if few
    // ids are given out.
    EXPECT_GT(given.size(), 100u);
}

TEST(InterpreterTurns, FreezingMovesOpenSentencesToFinal) {
    const auto first = sentence(1, "One.", "Один.", 0, true);
    // The rev of 1 and the set joins must survive freezing, which changes nothing but done.
    const auto second = sentence(2, "Two", "Два", 1, false, true);
    auto secondDone = second;
    secondDone.done = true;
    // nextId 5 leaves a gap after id 2 and must come through both kinds of freezing unchanged, so
    // it can't be worked out again from the ids.
    const InterpreterTranscript transcript{{}, {first, second}, 5};
    EXPECT_EQ(Interpreter::freezeFinished(transcript), (InterpreterTranscript{{first}, {second}, 5}));
    // Unlike freezeFinished, this also moves the unfinished sentence and marks it done, which
    // keeps the rule that final sentences are finished.
    EXPECT_EQ(Interpreter::freezeTranscript(transcript), (InterpreterTranscript{{first, secondDone}, {}, 5}));
    const InterpreterTranscript allDone{{first}, {secondDone}, 5};
    EXPECT_EQ(Interpreter::freezeFinished(allDone), (InterpreterTranscript{{first, secondDone}, {}, 5}));
    EXPECT_EQ(Interpreter::freezeFinished(InterpreterTranscript{}), InterpreterTranscript{});
    EXPECT_EQ(Interpreter::allSentences(transcript), (std::vector{first, second}));
    EXPECT_EQ(Interpreter::emptyTranscript(), (InterpreterTranscript{{}, {}, 1}));
}

TEST(InterpreterTurns, ShortSpeechNeedsNoTranslation) {
    for (const auto& [text, nothing] : std::vector<std::pair<std::string, bool>>{{"", true},
                                                                                 {" \u3000\n", true},
                                                                                 {"one two three", true},
                                                                                 {" one  two three four ", false},
                                                                                 {"a — b c", false}}) {
        EXPECT_EQ(Interpreter::nothingToTranslate(text), nothing) << text;
    }
}

TEST(InterpreterTurns, LanguageNamesComeFromTheTableOrStayCodes) {
    // Lookup is exact, so "RU" is not taken for "ru". A code outside the table comes back
    // unchanged, the empty one included, so callers may get a code where they expect a name.
    for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{{"ru", "Russian"},
                                                                                     {"ar", "Arabic"},
                                                                                     {"vi", "Vietnamese"},
                                                                                     {"sl", "Slovenian"},
                                                                                     {"zh", "zh"},
                                                                                     {"auto", "auto"},
                                                                                     {"RU", "RU"},
                                                                                     {"", ""}}) {
        EXPECT_EQ(Interpreter::languageNameEn(code), name) << code;
    }
}

}  // namespace
}  // namespace tolvex
