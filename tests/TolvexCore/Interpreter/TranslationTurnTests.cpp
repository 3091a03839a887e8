/*
 * Checks the steps around one translation turn: which text waits for the next request, which
 * earlier sentences go along as context, how long the transcript may grow, and what is reported
 * when a reply is poor or missing. heldBack and localContext return new values, while requeue and
 * keepRecentFinal change their argument in place. The limits are tested at their exact edge as
 * well as beyond it. Time is passed in as a value, so nothing here waits or reads a clock.
 */
#include <gtest/gtest.h>

#include "Interpreter/TranslationTurn.hpp"
#include "support/RepeatedText.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using test::repeated;

// The id also forms the source and the translation, so sentence(3) appears as {"s3", "t3"} in a
// context and its origin can be read off.
InterpretedSentence sentence(std::int64_t id) {
    return {id, "s" + std::to_string(id), "t" + std::to_string(id), 0, true, std::nullopt};
}

// The pieces are joined first and cut afterwards, so the space between them counts: 1999 + 1 +
// 1000 is exactly 3000 and stays whole. In the last row 1000 + 1499 + 1 + 1000 makes 3500, so the
// first 500 characters go and 500 of the Cyrillic letters remain.
TEST(TranslationTurn, HeldBackTextJoinsBeforeThePendingAndKeepsItsLastCharacters) {
    struct Case {
        std::string name;
        std::string text;
        std::string pending;
        std::string expected;
    };
    const std::string thousand = repeated("a", 1000);
    const std::string cyrillic = repeated("я", 1000);  // two bytes each: characters, not bytes, count
    for (const auto& [name, text, pending, expected] : {
             Case{"Latin pieces get a space", "First one.", "and then", "First one. and then"},
             Case{"CJK pieces join without one", "你好。", "世界", "你好。世界"},
             Case{"nothing pending", "Only this.", "", "Only this."},
             Case{"3000 characters stay whole", repeated("b", 1999), thousand, repeated("b", 1999) + " " + thousand},
             Case{"3500 keep the last 3000", cyrillic + repeated("x", 1499), thousand,
                  repeated("я", 500) + repeated("x", 1499) + " " + thousand},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Interpreter::heldBack(text, pending), expected);
    }
}

// The text is put at the front, then entries are dropped from the front while the total is over
// 3000 and more than one entry is left. With 10, 10 and 4000 characters both short entries go, and
// the 4000 stay because they are the last entry. As the requeued text is the oldest, it can be the
// first to go.
TEST(TranslationTurn, RequeuedTextGoesFirstAndTheOldestGoWhileTheQueueIsTooLong) {
    struct Case {
        std::string name;
        std::vector<std::string> queue;
        std::string text;
        std::vector<std::string> expected;
    };
    const auto chars = [](std::size_t count, char letter) { return std::string(count, letter); };
    for (const auto& [name, queue, text, expected] : {
             Case{"an empty text changes nothing", {"later"}, "", {"later"}},
             Case{"goes before what came meanwhile", {"later"}, "earlier", {"earlier", "later"}},
             Case{"three of 1500: the oldest goes, 3000 stay",
                  {chars(1500, 'b'), chars(1500, 'c')},
                  chars(1500, 'a'),
                  {chars(1500, 'b'), chars(1500, 'c')}},
             Case{"1000 before 2500: the text itself goes", {chars(2500, 'b')}, chars(1000, 'a'), {chars(2500, 'b')}},
             Case{"a single 5000 stays", {}, chars(5000, 'a'), {chars(5000, 'a')}},
             Case{"the newest stays alone when it is too long",
                  {chars(10, 'b'), chars(4000, 'c')},
                  chars(10, 'a'),
                  {chars(4000, 'c')}},
         }) {
        SCOPED_TRACE(name);
        // requeue changes the queue it is given, and the row is const, so each case works on a
        // copy.
        auto waiting = queue;
        Interpreter::requeue(waiting, text);
        EXPECT_EQ(waiting, expected);
    }
}

// Final sentences come before open ones, and the last three are taken across both lists.
TEST(TranslationTurn, LocalContextIsTheLastThreeSentencesOldestFirst) {
    const InterpreterTranscript none;
    EXPECT_TRUE(Interpreter::localContext(none).empty());

    // With fewer than three sentences all of them are given, whether final or open.
    const InterpreterTranscript two{{sentence(1)}, {sentence(2)}, 3};
    EXPECT_EQ(Interpreter::localContext(two), (std::vector<InterpreterTurn>{{"s1", "t1"}, {"s2", "t2"}}));

    // The two open sentences leave room for one final sentence, the newest, s3.
    const InterpreterTranscript five{{sentence(1), sentence(2), sentence(3)}, {sentence(4), sentence(5)}, 6};
    EXPECT_EQ(Interpreter::localContext(five),
              (std::vector<InterpreterTurn>{{"s3", "t3"}, {"s4", "t4"}, {"s5", "t5"}}));
}

TEST(TranslationTurn, TheTranscriptKeepsItsLast300FinalSentences) {
    // 300 is the largest count that loses nothing; with 305 the five oldest go, so the first id
    // left is 305 - 299 = 6.
    for (const std::size_t count : {300u, 305u}) {
        SCOPED_TRACE(count);
        InterpreterTranscript transcript;
        for (std::size_t id = 1; id <= count; ++id) transcript.final.push_back(sentence(static_cast<std::int64_t>(id)));
        transcript.open = {sentence(9000)};
        transcript.nextId = 9001;
        Interpreter::keepRecentFinal(transcript);
        // Asserted, not just expected: front() and back() below would be undefined on an empty
        // list.
        ASSERT_EQ(transcript.final.size(), 300u);
        EXPECT_EQ(transcript.final.front().id, static_cast<std::int64_t>(count - 299));
        EXPECT_EQ(transcript.final.back().id, static_cast<std::int64_t>(count));
        // Trimming touches the final sentences only; the open ones and the next id stay as they
        // were.
        EXPECT_EQ(transcript.open, std::vector<InterpretedSentence>{sentence(9000)});
        EXPECT_EQ(transcript.nextId, 9001);
    }
}

// Issues come in the order of the sentences, and a sentence in order adds none, so the list can be
// shorter than the reply. A missing reply gives no issues either.
TEST(TranslationTurn, UntranslatedIssuesFollowTheSentences) {
    const auto reply = [](std::vector<std::string> translations) {
        InterpreterReply parsed;
        // Every sentence gets the same source, so the rows differ only in their translations.
        for (auto& translation : translations) parsed.sentences.push_back({"src", std::move(translation), true, false});
        return std::optional(parsed);
    };
    struct Case {
        std::string name;
        std::optional<InterpreterReply> reply;
        std::vector<UntranslatedIssue> expected;
    };
    for (const auto& [name, parsed, expected] : {
             Case{"no reply", std::nullopt, {}},
             Case{"all Russian", reply({"Всё переведено как надо сегодня."}), {}},
             Case{"wrong language, then Latin words",
                  reply({"Всё переведено как надо сегодня.", "This stayed in English entirely.",
                         "Мы купили новый laptop вчера вечером."}),
                  {UntranslatedIssue::wrongLanguage, UntranslatedIssue::latinWords}},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Interpreter::untranslatedIssues(parsed, "ru"), expected);
    }
}

// The causes are tried in a fixed order: time-out, local error, cool-down, then the general
// failure. The first rows fill in later causes as well, to show that the earlier one wins. Seconds
// are rounded up and never fall below 1, so 2.1 s shows 3 and a cool-down that ended 3 s ago shows
// 1.
TEST(TranslationTurn, ATurnWithoutAnswerShowsTheFirstMatchingText) {
    // A fixed moment makes the remaining time of each row exact.
    const Clock::Instant now{100s};
    using Params = TextParams;
    struct Case {
        std::string name;
        Interpreter::MissingAnswer missing;
        Interpreter::UiText expected;
    };
    for (const auto& [name, missing, expected] : {
             Case{"time-out names 30 seconds",
                  {true, "boom", now + 5s},
                  {"interp.modelSlow", Params{{"seconds", "30"}}}},
             Case{
                 "local failure", {false, "server gone", now + 5s}, {"interp.localFailed", {{"error", "server gone"}}}},
             Case{"cool-down of 0.2 s left shows 1",
                  {false, "", now + 200ms},
                  {"assist.rateLimited", {{"seconds", "1"}}}},
             Case{"cool-down over shows 1", {false, "", now - 3s}, {"assist.rateLimited", {{"seconds", "1"}}}},
             Case{"2.1 s left rounds up", {false, "", now + 2100ms}, {"assist.rateLimited", {{"seconds", "3"}}}},
             Case{"otherwise failed", {}, {"interp.modelFailed", {}}},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Interpreter::missingAnswerText(missing, now), expected);
    }
}

}  // namespace
}  // namespace tolvex
