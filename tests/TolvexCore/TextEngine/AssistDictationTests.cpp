/*
 * Checks how a dictation clean-up builds its requests and what it makes of the answers, using a
 * scripted client that records each call. A text is cut into parts, one request goes out per part
 * in order, and accepted answers are joined with the separators of the input, while a part without
 * an accepted answer stays as dictated. The result is nullopt when no part was accepted. Tests
 * queue their replies before the clean-up starts, and they also follow the state that outlives one
 * call: failure counts, the pause after a rate limit and the scoped prompt settings.
 */
#include <gtest/gtest.h>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Task.hpp"
#include "LanguageModels/ServicePrompt.hpp"
#include "LanguageModels/SmartChunker.hpp"
#include "Recognition/DictationTerms.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Utf16.hpp"
#include "TolvexCore/TextEngine/AssistEngineFixture.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using Code = std::optional<std::string>;
using Reply = test::ScriptedModelClient::Reply;

const std::string prompt = "Clean the dictation up.";
const std::string marksLine =
    "\nThis text came without punctuation: put in the capital letters, the commas and each sentence's final mark (a "
    "question ends with a question mark).";
const std::string russianLine = "\nThe text is in Russian: return it in Russian, never translate it.";
const std::vector<std::string> terms{"Tolvex", "Ольга"};
const std::string wishes = "Пишите кратко";

// Dictated in Russian, without marks; and written.
const std::string spoken = "мы поедем завтра утром на дачу к бабушке";
// Differs from the spoken text in the first capital and the full stop alone, so it is a faithful
// clean-up.
const std::string written = "Мы поедем завтра утром на дачу к бабушке.";
// Dictated with marks, the recogniser's reading unsure.
const std::string marked = "Мы поедем завтра.";

// A paragraph of `sentences` copies of the sentence, and a text of paragraphs separated by a blank line.
std::string sentencesOf(const std::string& sentence, int sentences) {
    std::string text;
    for (int k = 0; k < sentences; ++k) text += (k ? " " : "") + sentence;
    return text;
}

class AssistDictationTest : public test::AssistEngineTest {
protected:
    // Gives the language reading and its confidence for exact texts. A text missing here, such as
    // the marked one, has no sure reading. The last entry is sure at 0.99 but has nine letters,
    // which is too few for a language line.
    AssistDictationTest()
        : AssistEngineTest({{spoken, {{"ru", 0.97}}},
                            {"это очень, очень важно для нас", {{"ru", 0.97}}},
                            {"We are going tomorrow.", {{"en", 0.9}}},
                            {"да нет да ок", {{"ru", 0.99}}}}) {}

    std::optional<std::string> clean(std::string_view text, const Code& provider = "cloud",
                                     const Code& language = std::nullopt, std::stop_token stop = {}) {
        return engine.cleanDictation(text, prompt, provider, language, terms, wishes, stop).text;
    }

    // Three paragraphs, each too long to share a part with a sentence of the next, and the parts as cut.
    std::string threeParts() {
        const std::string text = sentencesOf("Мы идём домой.", 249) + "\n\n" + sentencesOf("Ещё один день.", 249) +
                                 "\n\n" + sentencesOf("Всё хорошо у нас.", 180);
        // Uses the same limit as the clean-up, so parts[i] is the text that request i carries.
        // Tests call this before they queue replies built from the parts.
        parts = SmartChunker(3750).parts(text);
        return text;
    }

    std::vector<SmartChunker::Part> parts;
};

TEST_F(AssistDictationTest, ACloudRequestCarriesHintsAndRulesInTheSystemMessageAndTheServicePrompt) {
    client.enqueue({answer(written)});
    // The blanks around the text are trimmed before it is sent, as the expected user message
    // shows.
    EXPECT_EQ(clean("  " + spoken + "\n", "cloud", "ru"), written);
    ASSERT_EQ(calls().size(), 1u);
    const auto call = calls()[0];
    // The order of the lines is part of the check: terms, wishes, then marks. In the user message
    // the language comes before the marks.
    EXPECT_EQ(call.system, prompt + DictationTerms::line(terms) + DictationWishes::line(wishes) + marksLine);
    EXPECT_EQ(call.user, "<text>" + spoken + "</text>" + russianLine + marksLine);
    // A short text gets 400 tokens rather than twice its 40 units; the full part of 3750 units
    // further down gets 7500, which is twice.
    EXPECT_EQ(call.maxTokens, 400);
    EXPECT_EQ(call.temperature, 0);
    EXPECT_EQ(call.priority, RequestPriority::user);
    EXPECT_EQ(call.servicePrompt,
              (ServicePrompt{"dictation", terms, wishes, true, static_cast<int>(marksLine.size())}));
    EXPECT_EQ(providers, std::vector<std::string>{"cloud"});
    EXPECT_EQ(engine.status(), AssistStatus::ok());
}

TEST_F(AssistDictationTest, ALocalRequestGetsHintsAndTermsInTheUserMessageWishesNowhereAndNoServicePrompt) {
    const std::string part = "это очень, очень важно для нас";
    client.enqueue({answer("Это очень важно для нас.")});
    // Stands for a service prompt that the caller already has in force. The local request must not
    // inherit it, and it must be back once the clean-up returns.
    const ServicePrompt::Scope callers(ServicePrompt{"caller's own"});
    EXPECT_EQ(clean(part, "local"), "Это очень, очень важно для нас.");  // the doubling is put back
    ASSERT_EQ(calls().size(), 1u);
    const auto call = calls()[0];
    // The wishes are left out of both messages. The marks line is there although the text has a
    // comma, so a comma alone does not count as punctuated.
    EXPECT_EQ(call.system, prompt + DictationTerms::line(terms) + marksLine);
    EXPECT_EQ(call.user, "<text>" + part + "</text>" + russianLine +
                             "\nIf \"очень, очень\" is repeated for emphasis, keep it as it is; a stumble is written "
                             "once." +
                             marksLine + DictationTerms::line(terms));
    EXPECT_EQ(call.servicePrompt, std::nullopt);
    EXPECT_EQ(ServicePrompt::current(), ServicePrompt{"caller's own"});  // the caller's comes back after
}

TEST_F(AssistDictationTest, TheLanguageLineFollowsAKnownSpokenLanguageElseTheSureOne) {
    struct Case {
        std::string name, part;
        Code language;
        std::string line;
    };
    // A spoken language whose name is known wins over the reading of the text: "uk" beats a
    // Russian reading of 0.97. An unknown one such as "fr" falls back to that reading.
    const std::vector<Case> cases{
        {"sure", spoken, std::nullopt, russianLine},
        {"spoken first", spoken, "uk", "\nThe text is in Ukrainian: return it in Ukrainian, never translate it."},
        {"unknown spoken", spoken, "fr", russianLine},
        {"under ten letters", "да нет да ок", std::nullopt, ""},
        {"unsure", marked, std::nullopt, ""},
    };
    for (const auto& test : cases) {
        // No reply is queued, since the request is what counts here and the result is dropped.
        clean(test.part, "cloud", test.language);
        const std::string user = calls().back().user;
        // The 7 is the length of the closing tag. What follows it is cut at the marks line; for
        // the marked text there is none, find gives npos, and the whole tail is compared.
        const std::string tail = user.substr(user.find("</text>") + 7);
        EXPECT_EQ(tail.substr(0, tail.find(marksLine)), test.line) << test.name;
    }
}

TEST_F(AssistDictationTest, AnAnswerSurelyInAnotherLanguageThanTheKnownSpokenOneIsRejected) {
    struct Case {
        Code language;
        std::optional<std::string> result;
    };
    for (const auto& [language, result] : {
             // The answer reads as English at 0.9, which contradicts the Russian that was spoken.
             // With no spoken language there is nothing to hold it against, because the dictated
             // text has no sure reading.
             Case{"ru", std::nullopt},
             Case{"fr", "We are going tomorrow."},  // an unknown spoken language is not checked
             Case{std::nullopt, "We are going tomorrow."},
             Case{"en", "We are going tomorrow."},
         }) {
        client.enqueue({answer("We are going tomorrow.")});
        EXPECT_EQ(clean(marked, "cloud", language), result) << language.value_or("none");
    }
}

TEST_F(AssistDictationTest, PartsAreCutAt3750UnitsAndJoinedWithTheInputsSeparators) {
    std::string longest;
    for (int k = 0; k < 3749; ++k) longest += "я";
    clean(longest + ".");  // 3750 UTF-16 units, twice as many bytes
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].maxTokens, 7500);
    // One unit more, 3751, takes two requests, even though the text offers no space to cut at.
    // With the first clean-up that makes three calls.
    clean(longest + "я.");
    EXPECT_EQ(calls().size(), 3u);

    const std::string text = threeParts();
    ASSERT_EQ(parts.size(), 3u);
    for (const auto& part : parts) client.enqueue({answer(part.text + " Конец.")});
    EXPECT_EQ(clean(text), parts[0].text + " Конец.\n\n" + parts[1].text + " Конец.\n\n" + parts[2].text + " Конец.");
}

TEST_F(AssistDictationTest, ARejectedPartStaysAsDictatedWhileTheOthersAreCleaned) {
    const std::string text = threeParts();
    ASSERT_EQ(parts.size(), 3u);
    // 249 sentences of 16 characters and 248 spaces make 4232 against 3734 dictated, close enough
    // in length that the language has to decide. The next reply has 14 characters for a part of
    // the same 3734.
    client.enqueue({answer(sentencesOf("Ми ідемо додому.", 249)),  // Russian turned Ukrainian
                    answer("Ещё один день."),                      // out of proportion
                    answer(parts[2].text + " Конец.")});
    EXPECT_EQ(clean(text), parts[0].text + "\n\n" + parts[1].text + "\n\n" + parts[2].text + " Конец.");
    EXPECT_EQ(calls().size(), 3u);
    // Answers that arrive but are turned down do not count as failures.
    EXPECT_EQ(engine.failures(), 0);

    client.enqueue({answer("Ми ідемо додому."), answer("Ещё."), answer("")});
    EXPECT_EQ(clean(text), std::nullopt);  // requests ran, but nothing was accepted
}

TEST_F(AssistDictationTest, APartWhoseAnswerWasCutOffStaysAsDictatedAndTheCleanUpSaysSo) {
    const std::string text = threeParts();
    const auto cleanUp = [&] { return engine.cleanDictation(text, prompt, "cloud", std::nullopt, terms, wishes, {}); };
    // The middle answer is cut off where it still passes for a whole clean-up.
    client.enqueue({answer(parts[0].text + " Конец."), Reply::answer(text::graphemePrefix(parts[1].text, 1500), true),
                    answer(parts[2].text + " Конец.")});
    const std::string kept = parts[0].text + " Конец.\n\n" + parts[1].text + "\n\n" + parts[2].text + " Конец.";
    // The second field reports that an answer was cut off, even though the other two parts were
    // cleaned.
    EXPECT_EQ(cleanUp(), (AssistEngine::CleanedDictation{kept, true}));

    client.enqueue({Reply::answer(parts[0].text, true), Reply::answer(parts[1].text, true), Reply::answer("", true)});
    EXPECT_EQ(cleanUp(), (AssistEngine::CleanedDictation{std::nullopt, true}));
    // One cut-off answer in the first run and three in the second: unlike a rejected answer, each
    // counts as a failure.
    EXPECT_EQ(engine.failures(), 4);
    // The report belongs to one clean-up and does not carry over from the run before.
    EXPECT_EQ(cleanUp().cutOff, false);  // the default answers are whole, though not taken
}

TEST_F(AssistDictationTest, NothingIsAskedForABlankTextOrALocalModelThatFollowsNoInstructions) {
    EXPECT_EQ(clean(" \n\t "), std::nullopt);
    // Switches to a local model that is not built for instructions, so the next clean-up ends
    // before any request.
    useModel("plain");
    EXPECT_EQ(clean(spoken, "local"), std::nullopt);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(engine.failures(), 0);
}

TEST_F(AssistDictationTest, ARateLimitCoolsTheLaterPartsDown) {
    const std::string text = threeParts();
    // The clock stands still unless a test moves it, so the end of the pause can be worked out
    // beforehand and compared exactly.
    const Clock::Instant until = clock.now() + 60s;
    client.enqueue({answer(parts[0].text + " Конец."), failure("429 Too Many Requests")});
    EXPECT_EQ(clean(text), parts[0].text + " Конец.\n\n" + parts[1].text + "\n\n" + parts[2].text);
    EXPECT_EQ(calls().size(), 2u);
    // The refused part and the skipped one each count, although two requests were made for three
    // parts.
    EXPECT_EQ(engine.failures(), 2);
    EXPECT_EQ(engine.status(), AssistStatus::rateLimited(until));

    // The same provider stays paused for free instructions; another is not.
    EXPECT_EQ(engine.interpret("system", "request", "cloud", ModelFeature::interpreter, {}), std::nullopt);
    EXPECT_EQ(calls().size(), 2u);
    // The result is nullopt because the default answer is not taken. The third call is what proves
    // that the local provider was not paused.
    EXPECT_EQ(clean(spoken, "local"), std::nullopt);
    EXPECT_EQ(calls().size(), 3u);
}

TEST_F(AssistDictationTest, CancellingDuringAPartEndsTheCleanUp) {
    const std::string text = threeParts();
    // With the gate closed the first request stays unanswered, which holds the clean-up in the
    // middle of a part.
    client.closeGate();
    std::stop_source stop;
    auto running = Task<std::optional<std::string>>::spawn([&] { return clean(text, "cloud", {}, stop.get_token()); });
    // The stop must come after the request is in flight; otherwise the clean-up could end before
    // asking and the count of one call would fail.
    ASSERT_TRUE(client.waitForWaiting(1));
    stop.request_stop();
    EXPECT_THROW(running.get(), CancellationError);
    EXPECT_EQ(calls().size(), 1u);
    // Cancelling leaves no trace in the failure count, and the two remaining parts are not asked
    // for.
    EXPECT_EQ(engine.failures(), 0);
}

TEST_F(AssistDictationTest, EachPartCarriesItsOwnServicePromptUnlessAppRulesOnly) {
    // The second paragraph has 4499 units, over the limit, so the text splits inside it: the first
    // part opens with the unmarked line, the second holds marked sentences alone.
    const std::string text = spoken + "\n\n" + sentencesOf(marked, 250);
    ASSERT_EQ(SmartChunker(3750).parts(text).size(), 2u);
    clean(text);
    ASSERT_EQ(calls().size(), 2u);
    // The length is given in UTF-16 units, the measure that is also used for cutting parts.
    EXPECT_EQ(calls()[0].servicePrompt,
              (ServicePrompt{"dictation", terms, wishes, true, static_cast<int>(text::utf16Length(marksLine))}));
    EXPECT_EQ(calls()[1].servicePrompt, (ServicePrompt{"dictation", terms, wishes, false, 0}));
    EXPECT_EQ(calls()[1].system.find(marksLine), std::string::npos);

    EXPECT_FALSE(AssistDictation::appRulesOnly());
    {
        const AssistDictation::AppRulesOnlyScope appRules;
        EXPECT_TRUE(AssistDictation::appRulesOnly());
        EXPECT_TRUE(Task<bool>::spawn([] { return AssistDictation::appRulesOnly(); }).get());  // it travels
        clean(text);
        {
            // Scopes nest: an inner one can lift the rule for a while, and its end brings back the
            // outer value rather than the default.
            const AssistDictation::AppRulesOnlyScope lifted(false);
            EXPECT_FALSE(AssistDictation::appRulesOnly());
        }
        EXPECT_TRUE(AssistDictation::appRulesOnly());
    }
    EXPECT_FALSE(AssistDictation::appRulesOnly());
    ASSERT_EQ(calls().size(), 4u);
    // Calls 2 and 3 come from the clean-up inside the scope, which drops the service prompt for
    // both parts.
    EXPECT_EQ(calls()[2].servicePrompt, std::nullopt);
    EXPECT_EQ(calls()[3].servicePrompt, std::nullopt);
    EXPECT_EQ(calls()[2].system, calls()[0].system);  // the messages stay the same
}

}  // namespace
}  // namespace tolvex
