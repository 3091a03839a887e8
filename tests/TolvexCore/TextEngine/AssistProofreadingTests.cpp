/*
 * Runs the proofreading calls of the engine against a scripted model client and checks both the
 * text returned and the requests recorded. The usual path is to queue replies with client.enqueue,
 * call the engine, then compare the result with the number of calls, which shows whether an answer
 * came from the model or from the cache. Replies are used up in the order they were queued, so the
 * order of the checks within a test matters. The cache, the counters and the clock keep their
 * state through a test, and later expectations build on earlier calls.
 */
#include <gtest/gtest.h>

#include "Concurrency/Errors.hpp"
#include "TolvexCore/TextEngine/AssistEngineFixture.hpp"

namespace tolvex {
namespace {

// Builds the text expected after the closing tag when a word is still being typed. It opens with a
// line break because the expectations append it directly to "</text>".
std::string typingLine(const std::string& word) {
    return "\nThe last word \"" + word +
           "\" may still be being typed: keep it exactly as written, and do not end the "
           "text before it.";
}

// The constructor below registers this exact string as Russian with a probability of 0.97, so a
// request for it carries the language line. Changing the words in one place only would lose that
// match.
const std::string russian = "Вы это видели вчера вечером";

class AssistProofreadingTest : public test::AssistEngineTest {
protected:
    AssistProofreadingTest() : AssistEngineTest({{russian, {{"ru", 0.97}}}}) {}

    // Fills in the arguments that stay the same here: user priority, no value for the optional one
    // and a default last one. An empty word means that nothing is being typed, and fresh set to
    // true bypasses the cached result.
    std::optional<std::string> proofread(std::string_view text, std::string_view word = "", bool fresh = false) {
        return engine.proofread(text, word, RequestPriority::user, fresh, std::nullopt, {});
    }

    // Cached, blocked and skipped checks leave this number as it was, so it tells a remembered
    // answer from a new one when both return the same text.
    std::size_t callCount() const { return calls().size(); }
};

TEST_F(AssistProofreadingTest, TheSystemTextFollowsItsLineStructure) {
    const std::vector<std::string> lines = test::linesOf(AssistProofreading::prompt);
    // Stops the test on a wrong count, since the checks below index up to lines[13]. The 14 lines
    // are the opening, "Examples:", six examples, "Rules:" and five rules.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_TRUE(lines[0].starts_with("You are a careful proofreader."));
    EXPECT_EQ(lines[1], "Examples:");
    for (std::size_t k = 2; k < 8; ++k)
        EXPECT_TRUE(lines[k].starts_with("\"") && lines[k].find("\" → \"") != std::string::npos) << lines[k];
    EXPECT_EQ(lines[7], "\"i recieve it yesterday\" → \"I received it yesterday\"");
    EXPECT_EQ(lines[8], "Rules:");
    for (std::size_t k = 9; k < 14; ++k) EXPECT_TRUE(lines[k].starts_with("- ")) << lines[k];
    EXPECT_EQ(lines[13],
              "- Return ONLY the corrected text, without quotes, tags or comments. If there are no mistakes, return "
              "the text exactly as it is.");
}

TEST_F(AssistProofreadingTest, ARequestSendsTheTextInTagsWithTheLanguageLine) {
    // The reply holds only the trimmed sentence with a question mark. The two leading spaces and
    // the final line break in the expected result are put back by the engine around the corrected
    // text.
    client.enqueue({answer("Вы это видели вчера вечером?")});
    EXPECT_EQ(proofread("  " + russian + "\n"), "  Вы это видели вчера вечером?\n");
    ASSERT_EQ(callCount(), 1u);
    const auto call = calls()[0];
    // The language line is added to the end of the prompt as one more rule, which is why it starts
    // with a line break and a dash.
    EXPECT_EQ(call.system, std::string(AssistProofreading::prompt) +
                               "\n- The text is in Russian: the corrected text must be in Russian too.");
    EXPECT_EQ(call.user, "<text>" + russian + "</text>");
    // The sentence has 27 characters and gets 400 tokens, while the text of 300 characters below
    // gets 600. Both fit twice the length with a lower limit of 400.
    EXPECT_EQ(call.maxTokens, 400);
    EXPECT_EQ(call.temperature, 0);
    EXPECT_EQ(call.priority, RequestPriority::user);

    const std::string longText = "Mary had a little lamb " + std::string(277, 'a');  // 300 characters
    // No reply is queued for this call and its result is ignored, because only the recorded
    // request is examined.
    proofread(longText);
    EXPECT_EQ(calls()[1].system, AssistProofreading::prompt);  // no sure language
    EXPECT_EQ(calls()[1].maxTokens, 600);
}

TEST_F(AssistProofreadingTest, AnswersAreAcceptedOnlyAsSmallCorrectionsInTheSameLanguageAndScript) {
    struct Case {
        std::string name, text, answer;
        std::optional<std::string> result;
    };
    // A result of nullopt covers two situations: the answer changes nothing worth showing, such as
    // spacing, a final period or quotation marks, or it isn't a small correction. For the ratio
    // case, 31 characters replace 7, about 4.4 times as many. The two Ukrainian cases differ in
    // evidence: the first has several changed words, the second only "що".
    const std::vector<Case> cases{
        {"a fixed word", "i recieve it yesterday", "I received it yesterday", "I received it yesterday"},
        {"spacing only", "I like  cats a lot", "I like cats a lot", std::nullopt},
        {"a final period only", "how are you doing", "how are you doing.", std::nullopt},
        {"«» only", "он сказал привет мне", "он сказал «привет» мне", std::nullopt},
        {"ratio above 1.6", "ok fine", "OK, fine, I will do it tomorrow", std::nullopt},
        {"Russian turned Ukrainian by its letters", "Я ещё не знаю где он", "Я ще не знаю, де він", std::nullopt},
        {"Russian turned Ukrainian by a word", "Я ещё не знаю что делать", "Я ещё не знаю, що делать", std::nullopt},
        {"Cyrillic turned Latin", "привет как дела", "Privet, kak dela?", std::nullopt},
    };
    for (const auto& test : cases) {
        client.enqueue({answer(test.answer)});
        EXPECT_EQ(proofread(test.text), test.result) << test.name;
    }
    // The texts are all different, so none is answered from the cache and the eight cases make
    // eight calls. Turning an answer down doesn't count as a failure either.
    EXPECT_EQ(callCount(), cases.size());
    EXPECT_EQ(engine.failures(), 0);
}

TEST_F(AssistProofreadingTest, RejectedAndAcceptedAnswersAreRemembered) {
    // Two replies serve five checks. The second, fourth and fifth checks must therefore be
    // answered from the cache.
    client.enqueue({answer("I like cats a lot"), answer("I received it yesterday")});
    EXPECT_EQ(proofread("I like  cats a lot"), std::nullopt);
    EXPECT_EQ(proofread(" I like  cats a lot "), std::nullopt);  // the same key once trimmed
    EXPECT_EQ(proofread("i recieve it yesterday"), "I received it yesterday");
    EXPECT_EQ(proofread("i recieve it yesterday"), "I received it yesterday");
    EXPECT_EQ(proofread("I received it yesterday \n"), std::nullopt);  // an accepted correction is correct
    EXPECT_EQ(callCount(), 2u);
}

// Only an answer that gives the text back says it has no mistakes; a refused one is counted, not remembered, and
// the next check asks again.
TEST_F(AssistProofreadingTest, RefusedAnswersAreCountedAndNeverRememberedAsCorrect) {
    // The refused field doubles as a number in the arithmetic below, so it must stay 0 or 1. One
    // text stands in three of the cases, which works only because a refusal leaves nothing behind
    // in the cache.
    struct Case {
        std::string name, text, answer;
        std::int64_t refused;  // 1 when the answer is refused
    };
    const std::vector<Case> cases{
        {"a rewrite", "i recieve it yesterday", "Yesterday I finally got the parcel you sent me", 1},
        {"a notation the clean-up does not know", "i recieve it yesterday", "Corrected text: I received it yesterday",
         1},
        {"another alphabet", "привет как дела", "Privet, kak dela?", 1},
        {"another language", "Я ещё не знаю где он", "Я ще не знаю, де він", 1},
        {"an empty answer", "i recieve it yesterday", "```\n```", 1},
        {"the text given back", "I received it yesterday", "I received it yesterday", 0},
        {"only spacing", "I like  cats a lot", "I like cats a lot", 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The engine and its counters live on through the loop, so each case compares with the
        // values read just before it.
        const std::int64_t refusals = engine.refusals();
        const std::size_t asked = callCount();
        // Queues exactly as many replies as the two checks will use. With refused at 1, both
        // checks ask, giving two replies, two calls and two refusals. With refused at 0, the
        // second check is answered from the cache, and a spare reply would be taken by the next
        // case.
        client.enqueue(std::vector<ScriptedModelClient::Reply>(1 + test.refused, answer(test.answer)));
        EXPECT_EQ(proofread(test.text), std::nullopt);
        EXPECT_EQ(engine.refusals(), refusals + test.refused);
        EXPECT_EQ(proofread(test.text), std::nullopt);  // a refusal is asked again; a text without mistakes is known
        EXPECT_EQ(callCount(), asked + 1 + std::size_t(test.refused));
        EXPECT_EQ(engine.refusals(), refusals + 2 * test.refused);
    }
    EXPECT_EQ(engine.failures(), 0);
}

TEST_F(AssistProofreadingTest, FreshSkipsReadingTheCacheNotWritingIt) {
    client.enqueue({answer("I receive it"), answer("I received it")});
    EXPECT_EQ(proofread("i recieve it", "", true), "I receive it");
    EXPECT_EQ(proofread("i recieve it", "", true), "I received it");
    EXPECT_EQ(proofread("i recieve it"), "I received it");
    EXPECT_EQ(callCount(), 2u);
}

TEST_F(AssistProofreadingTest, RefusedFailedAndUnusableRequestsLeaveTheCacheAlone) {
    // Three replies cover five checks, because the second check is held back by the rate limit and
    // the fourth by the model in use.
    client.enqueue({failure("429: retry in 5s"), failure("timed out"), answer("I received it")});
    EXPECT_EQ(proofread("i recieve it"), std::nullopt);  // rate limited
    EXPECT_EQ(proofread("i recieve it"), std::nullopt);  // refused
    // Moves the test clock by exactly the 5 seconds named in the failure message. That is enough
    // for the next check to reach the client, which then reports the timeout.
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(proofread("i recieve it"), std::nullopt);  // failed
    useModel("plain");
    EXPECT_EQ(proofread("i recieve it"), std::nullopt);  // a local model that does not follow instructions
    // Only the first and third checks reached the client. The third reply is still in the queue
    // for the call after the model is switched back.
    EXPECT_EQ(callCount(), 2u);
    useModel("chat");
    // A stored result from any of the four checks above would keep this one from asking. The clock
    // hasn't moved since the timeout, so an ordinary failure doesn't hold back the next request.
    EXPECT_EQ(proofread("i recieve it"), "I received it");
    EXPECT_EQ(callCount(), 3u);
}

TEST_F(AssistProofreadingTest, AWordBeingTypedHasItsOwnKeyAndLine) {
    // The same answer is queued twice, so the results look alike whether or not the cache is used,
    // and only the call count separates the two keys.
    client.enqueue({answer("Я думаю, что он пр"), answer("Я думаю, что он пр")});
    EXPECT_EQ(proofread("Я думаю что он пр", "пр"), "Я думаю, что он пр");
    EXPECT_EQ(proofread("Я думаю что он пр", "пр"), "Я думаю, что он пр");
    ASSERT_EQ(callCount(), 1u);
    EXPECT_EQ(calls()[0].user, "<text>Я думаю что он пр</text>" + typingLine("пр"));
    EXPECT_EQ(proofread("Я думаю что он пр"), "Я думаю, что он пр");  // the key without the word is another
    EXPECT_EQ(callCount(), 2u);

    // Known correct as a whole: not asked again while the word is typed.
    engine.markCorrect(" Мы пойдём в ки ");
    // The entry was stored with spaces around it and without a typed word, yet it answers this
    // check. Knowing that the whole text is correct is enough, whereas the correction stored above
    // for a typed word didn't answer the check without one.
    EXPECT_EQ(proofread("Мы пойдём в ки", "ки"), std::nullopt);
    EXPECT_EQ(callCount(), 2u);
}

TEST_F(AssistProofreadingTest, TheCaretCheckNeedsTwoWordsAndAnAnswerEndingInTheTypedWord) {
    // The replies are meant for the three texts of several words further down. If one of the
    // single-word checks asked the model, it would take the first reply and shift the others.
    client.enqueue({answer("Я думаю, что он"), answer("Ты знаешь, что он пр"), answer("Hello, world")});
    EXPECT_EQ(engine.proofreadAtCursor("Привет", "", {}), std::nullopt);
    // The letter after the caret belongs to the same word, so splitting "Привет" there doesn't
    // make two words.
    EXPECT_EQ(engine.proofreadAtCursor("Приве", "т", {}), std::nullopt);
    EXPECT_EQ(engine.proofreadAtCursor("नमस्ते", "", {}), std::nullopt);  // one word, its virama and vowel sign inside
    EXPECT_EQ(callCount(), 0u);

    EXPECT_EQ(engine.proofreadAtCursor("Я думаю что он пр", "", {}), std::nullopt);  // the typed word is gone
    EXPECT_EQ(engine.proofreadAtCursor("Я думаю что он пр", "", {}), std::nullopt);  // and that is remembered
    EXPECT_EQ(callCount(), 1u);
    // One request but two refusals: the remembered answer is counted again when the second check
    // meets it.
    EXPECT_EQ(engine.refusals(), 2);  // an answer without the typed word checked nothing
    EXPECT_EQ(calls()[0].priority, RequestPriority::proofread);
    EXPECT_EQ(calls()[0].user, "<text>Я думаю что он пр</text>" + typingLine("пр"));

    // The text after the caret begins with a space, so "пр" is still the word being typed. It
    // isn't part of the result, which replaces only what stands before the caret.
    EXPECT_EQ(engine.proofreadAtCursor("Ты знаешь что он пр", " завтра", {}), "Ты знаешь, что он пр");
    // The text ends in a space, so there is no typed word that the answer must end with. The space
    // is left out of the request and put back after the correction.
    EXPECT_EQ(engine.proofreadAtCursor("hello world ", "", {}), "Hello, world ");
    EXPECT_EQ(calls()[2].user, "<text>hello world</text>");  // no word being typed
}

TEST_F(AssistProofreadingTest, LinesAreCorrectedOneByOneWithTheirBreaksKept) {
    // One reply for each line that has words. The empty line between the second and third makes no
    // request, or the replies would run out of step.
    client.enqueue({answer("The first line"), answer("The second line has an error"), answer("the third line")});
    engine.markCorrect("The first line");
    EXPECT_EQ(engine.proofreadLines("The first line\r\nthe second line has a eror\n\nthe third line",
                                    RequestPriority::user, {}),
              "The first line\r\nThe second line has an error\n\nthe third line");
    EXPECT_EQ(callCount(), 3u);  // asked even when known, as an on-demand check always is
    // Each line is stored under its own text, so a later check of that line alone finds the
    // correction without knowing the text around it.
    EXPECT_EQ(proofread("the second line has a eror"), "The second line has an error");  // and remembered
    EXPECT_EQ(callCount(), 3u);

    // With nothing but white space there is no line to ask about, and nullopt reports that nothing
    // changed.
    EXPECT_EQ(engine.proofreadLines(" \n\t\r\n ", RequestPriority::user, {}), std::nullopt);
    EXPECT_EQ(callCount(), 3u);
}

TEST_F(AssistProofreadingTest, FixLinesEndsLinesAtEveryLineBreak) {
    std::vector<std::string> seen;
    // Records the lines it is given and returns them in brackets, or nullopt for one starting with
    // "keep". The brackets show exactly where fixLines cut the text, and a line break taken into a
    // line would appear inside them.
    const auto upper = [&](const std::string& line) -> std::optional<std::string> {
        seen.push_back(line);
        if (line.starts_with("keep")) return std::nullopt;
        return "[" + line + "]";
    };
    // The pair \r\n counts as one break, and every break is copied as it was. The line of two
    // spaces stays in the output but is missing from seen, so it never reaches the callback.
    EXPECT_EQ(AssistProofreading::fixLines("a\r\nb\rc\u2028d\u0085e\u000Bkeep\n  \nf", upper),
              "[a]\r\n[b]\r[c]\u2028[d]\u0085[e]\u000Bkeep\n  \n[f]");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d", "e", "keep", "f"}));
    // When the callback leaves all lines alone, the result is nullopt and not a copy of the text.
    // The same holds for an empty text, where the callback has nothing to do.
    EXPECT_EQ(AssistProofreading::fixLines("keep this\nkeep that", upper), std::nullopt);
    EXPECT_EQ(AssistProofreading::fixLines("", upper), std::nullopt);
    // A cancellation must leave fixLines as an exception. Taking it for a line without a
    // correction would let the remaining lines go on after the user has cancelled.
    EXPECT_THROW(AssistProofreading::fixLines(
                     "a\nb", [](const std::string&) -> std::optional<std::string> { throw CancellationError(); }),
                 CancellationError);
}

TEST_F(AssistProofreadingTest, TheCacheForgetsTheFirstOf201KeysAndAStoredKeyKeepsItsPlace) {
    // Fills the cache to its limit of 200 keys, with "text 0" the oldest.
    for (int k = 0; k < 200; ++k) engine.markCorrect("text " + std::to_string(k));
    // Storing a known key again doesn't make it newer. "text 0" therefore stays first in line and
    // is dropped when "text 200" arrives.
    engine.markCorrect("text 0");
    engine.markCorrect("text 200");
    EXPECT_EQ(proofread("text 1"), std::nullopt);
    EXPECT_EQ(proofread("text 200"), std::nullopt);
    EXPECT_EQ(callCount(), 0u);
    // This is the forgotten key, so it has to be asked. If storing it again had moved it to the
    // end, "text 1" would have been dropped instead and the count above would already be 1.
    proofread("text 0");
    EXPECT_EQ(callCount(), 1u);
}

}  // namespace
}  // namespace tolvex
