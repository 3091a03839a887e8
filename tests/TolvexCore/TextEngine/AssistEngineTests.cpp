/*
 * Two layers are tested. The first calls the language checks of TextLanguage and AssistDictation,
 * and detectLanguage, on a recognizer with scripted hypotheses. The second drives the engine's
 * guarded run: a test queues replies on the scripted client, sends requests, then reads the
 * status, the failure count and the number of calls that reached the client. Replies are used up
 * in queue order, so what a test enqueues must fit the requests that follow. Cooldowns run on the
 * manual clock and end only when a test advances it, while the resets of the status come from
 * another thread and have to be waited for.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"
#include "Text/Graphemes.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/TextLanguage.hpp"
#include "TolvexCore/TextEngine/AssistEngineFixture.hpp"
#include "support/FakeLanguageRecognizer.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex {
namespace {

using test::FakeLanguageRecognizer;
using test::ScriptedModelClient;
using Codes = std::vector<std::string>;

// The keys double as the codes offered to the recognizer. French is not among them, which the
// "Bonjour mes amis" case relies on.
const TextLanguage::Names names{
    {"en", "English"}, {"ru", "Russian"}, {"de", "German"}, {"el", "Greek"}, {"ja", "Japanese"}};

// Both bounds are inclusive: ten letters at 0.7 pass, ten at 0.69 do not. Nine letters fail even
// at 0.99, because the exclamation marks do not count towards the ten.
TEST(AssistEngine, SureLanguageNeedsTenLettersAndAProbabilityOfPointSeven) {
    const FakeLanguageRecognizer recognizer({
        {"abcdefghi!!", {{"en", 0.99}}},  // nine letters
        {"abcdefghij", {{"en", 0.7}}},
        {"abcdefghik", {{"en", 0.69}}},
        {"Привет, как твои дела?", {{"ru", 0.97}}},
        {"Zhōngwén hànzì wénběn", {{"zh-Hans", 0.9}}},
        {"Das ist ein Test", {{"nl", 0.9}, {"de", 0.75}}},  // the first hypothesis lies outside the codes
        {"Das ist kein Test", {{"nl", 0.9}}},
    });
    const Codes codes{"en", "ru", "de", "zh"};
    struct Case {
        std::string text;
        std::optional<std::string> code;
    };
    // In "Das ist ein Test" nl drops out although it leads with 0.9, and de still clears the bound
    // with 0.75. "Das ist kein Test" has nothing left once nl is gone.
    for (const auto& [text, code] : {
             Case{"abcdefghi!!", std::nullopt},
             Case{"abcdefghij", "en"},
             Case{"abcdefghik", std::nullopt},
             Case{"Привет, как твои дела?", "ru"},
             Case{"Das ist ein Test", "de"},
             Case{"Das ist kein Test", std::nullopt},
         }) {
        EXPECT_EQ(TextLanguage::sureCode(text, codes, recognizer), code) << text;
    }
    EXPECT_EQ(recognizer.lastCodes(), codes);
    // An empty list of codes means no restriction, not that nothing is allowed.
    EXPECT_EQ(TextLanguage::sureCode("Zhōngwén hànzì wénběn", {}, recognizer), "zh");  // cut to two

    const FakeLanguageRecognizer counting({{"abcdefghi", {{"en", 1.0}}}});
    // Digits and the emoji are no letters, so nine remain. The length is checked before the
    // recognizer is asked, hence no calls at all.
    EXPECT_EQ(TextLanguage::sureCode("abcdefghi 123 😀", {}, counting), std::nullopt);
    EXPECT_EQ(counting.calls(), 0);
}

TEST(AssistEngine, SureLanguageNamesTheCodeFromTheMap) {
    const FakeLanguageRecognizer recognizer(
        {{"Привет, как твои дела?", {{"ru", 0.9}}}, {"Bonjour mes amis", {{"fr", 0.9}}}});
    EXPECT_EQ(TextLanguage::sure("Привет, как твои дела?", names, recognizer), "Russian");
    // French is sure at 0.9 but has no name in the map, so the result is empty rather than a bare
    // code.
    EXPECT_EQ(TextLanguage::sure("Bonjour mes amis", names, recognizer), std::nullopt);
    // The codes arrive sorted, not in the order in which the names are written above.
    EXPECT_EQ(recognizer.lastCodes(), (Codes{"de", "el", "en", "ja", "ru"}));
}

TEST(AssistEngine, NamedLanguageNeedsAScriptThatFitsAndNoSentenceInAnotherLanguage) {
    // A text is looked up as a whole and also sentence by sentence, so both need entries, and a
    // sentence's key keeps its trailing space. "Wie geht es?" has nine letters and "Good." four:
    // too short to be sure, they need none.
    const FakeLanguageRecognizer recognizer({
        {"Вы это видели? Да.", {{"ru", 0.9}}},
        {"Вы это видели? ", {{"ru", 0.9}}},
        {"Привет как дела", {{"ru", 0.9}}},  // sure, but without ы, э, ё not written in Russian
        {"Hello my friend. Wie geht es dir heute?", {{"en", 0.8}}},
        {"Hello my friend. ", {{"en", 0.9}}},
        {"Wie geht es dir heute?", {{"de", 0.9}}},
        {"Hello my friend. Wie geht es?", {{"en", 0.75}}},
        {"Hello my friend. Вы это видели?", {{"en", 0.8}}},
        {"Hello my friend. Good.", {{"en", 0.9}}},
    });
    struct Case {
        std::string text;
        std::optional<std::string> name;
    };
    // Being sure of the whole is not enough: "Hello my friend. Wie geht es dir heute?" is English
    // at 0.8, but its second sentence is German at 0.9, so no name is given. The Japanese case has
    // fewer than ten letters and, like the Greek one, is named by its script.
    for (const auto& [text, name] : {
             Case{"Вы это видели? Да.", "Russian"},
             Case{"Привет как дела", std::nullopt},
             Case{"Γεια σου", "Greek"},  // too short to be sure: its script names it
             Case{"東京に行きます。", "Japanese"},
             Case{"Hola amigo mío", std::nullopt},                           // Latin and unsure: no name
             Case{"Hello my friend. Wie geht es dir heute?", std::nullopt},  // sentences in two languages
             Case{"Hello my friend. Вы это видели?", std::nullopt},          // not all Latin: not written in English
             Case{"Hello my friend. Wie geht es?", "English"},               // an unsure sentence is ignored
             Case{"Hello my friend. Good.", "English"},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(TextLanguage::named(text, names, recognizer), name) << text;
    }
}

TEST(AssistEngine, LanguageRuleKeepsForeignWordsOnlyInMixedTexts) {
    const FakeLanguageRecognizer recognizer({
        {"Вы это видели в Berlin?", {{"ru", 0.9}}},
        {"Вы это видели в городе?", {{"ru", 0.9}}},
    });
    // The Latin letters of "Berlin" in a Russian text bring in the clause about words of other
    // languages; the all-Cyrillic text below gets the short rule.
    EXPECT_EQ(TextLanguage::rule("Вы это видели в Berlin?", names, recognizer),
              "\n- The text is in Russian: the corrected text must be in Russian too, and words of other languages "
              "in it stay as they are.");
    EXPECT_EQ(TextLanguage::rule("Вы это видели в городе?", names, recognizer),
              "\n- The text is in Russian: the corrected text must be in Russian too.");
    // Without a named language the rule is empty. Otherwise it starts with its own line break, so
    // it can be appended to a prompt in either case.
    EXPECT_EQ(TextLanguage::rule("Hola", names, recognizer), "");
}

TEST(AssistEngine, DictationHintPrefersTheSpokenLanguageAmongTheCodes) {
    using Code = std::optional<std::string>;
    struct Case {
        Code spoken, sure;
        std::optional<std::string> hint;
    };
    // A spoken language among the codes wins even against a sure detection: "ru" beats "en". "fr"
    // is not among them, so the sure language steps in, and without one there is no hint.
    for (const auto& [spoken, sure, hint] : {
             Case{"ru", "en", "ru"},
             Case{"fr", "en", "en"},
             Case{std::nullopt, "en", "en"},
             Case{"fr", std::nullopt, std::nullopt},
             Case{std::nullopt, std::nullopt, std::nullopt},
         }) {
        EXPECT_EQ(AssistDictation::languageHint(spoken, sure, {"en", "ru"}), hint);
    }
}

TEST(AssistEngine, LeavesSpokenLanguageWhenSurelyInAnotherOfTheCodes) {
    const FakeLanguageRecognizer recognizer(
        {{"Hello my dear friend", {{"en", 0.9}}}, {"Bonjour mes chers amis", {{"fr", 0.9}}}});
    using Code = std::optional<std::string>;
    struct Case {
        std::string text;
        Code spoken;
        bool leaves;
    };
    // True takes three things at once: a spoken language among the codes, a sure detection among
    // the codes, and a difference between the two. "Hello" fails the second, having only five
    // letters.
    for (const auto& [text, spoken, leaves] : {
             Case{"Hello my dear friend", "ru", true},
             Case{"Hello my dear friend", "en", false},
             Case{"Hello my dear friend", std::nullopt, false},
             Case{"Hello my dear friend", "fr", false},    // the spoken language is not among the codes
             Case{"Bonjour mes chers amis", "ru", false},  // nothing sure among the codes
             Case{"Hello", "ru", false},
         }) {
        EXPECT_EQ(AssistDictation::leavesSpokenLanguage(text, spoken, {"en", "ru"}, recognizer), leaves) << text;
    }
}

TEST(AssistEngine, DetectLanguageNeedsOnlyAnEvenChance) {
    // The bound of 0.5 is inclusive, and there is no minimum of ten letters here: "half" has four
    // and is still detected.
    const FakeLanguageRecognizer recognizer(
        {{"half", {{"de", 0.5}}}, {"less", {{"de", 0.49}}}, {"Chinese", {{"zh-Hans", 0.8}}}});
    EXPECT_EQ(detectLanguage("half", recognizer), "de");
    EXPECT_EQ(detectLanguage("less", recognizer), std::nullopt);
    EXPECT_EQ(detectLanguage("Chinese", recognizer), "zh");
    EXPECT_EQ(detectLanguage("", recognizer), std::nullopt);
    EXPECT_EQ(recognizer.lastCodes(), Codes{});
}

// The guarded run, seen through proofreading: each request asks the model unless its provider is cooling down.
class AssistEngineRun : public test::AssistEngineTest {
protected:
    // A proofreading request to the provider that always asks the model (no cache read).
    std::optional<std::string> ask(const std::string& provider, std::stop_token stop = {}) {
        return engine.proofread("i recieve it yesterday", "", RequestPriority::user, true, provider, stop);
    }

    // Refused and failed requests both return nothing; this count tells them apart, since a
    // refused one never reaches the client.
    std::size_t callCount() const { return calls().size(); }

    // Names no wait, so it brings the default cooldown of 60 seconds.
    static constexpr std::string_view tooManyRequests = "429 Too Many Requests";
    static constexpr ModelFeature feature = ModelFeature::interpreter;
    inline static const std::string dictated = "we are going home tomorrow morning by train";

    std::optional<std::string> cleanUp() {
        return engine.cleanDictation(dictated, "Clean up.", "cloud", std::nullopt, {}, "", {}).text;
    }
};

TEST_F(AssistEngineRun, AnswersSetOkAndFailuresSetTheErrorCutTo300Characters) {
    // The cut counts graphemes: the 16 of the opening, then 284 of the 400 x's. Counting bytes
    // would keep fewer x's, as each of the 13 Cyrillic letters takes two.
    const std::string longMessage = "Ошибка сервера: " + std::string(400, 'x');
    client.enqueue({answer("I received it yesterday"), failure("Server error (500)"), failure(longMessage)});
    EXPECT_EQ(ask("cloud"), "I received it yesterday");
    EXPECT_EQ(engine.status(), AssistStatus::ok());
    EXPECT_EQ(engine.failures(), 0);

    EXPECT_EQ(ask("cloud"), std::nullopt);
    EXPECT_EQ(engine.status(), AssistStatus::error("Server error (500)"));
    EXPECT_EQ(ask("cloud"), std::nullopt);
    EXPECT_EQ(engine.status(), AssistStatus::error(text::graphemePrefix(longMessage, 300)));
    EXPECT_EQ(engine.failures(), 2);
    EXPECT_EQ(callCount(), 3u);  // an error is no cooldown
}

// The engine's jobs whose answer takes the place of the user's text.
struct ReplacingJob {
    std::string name;
    // Gives the answer, or nothing when the job has none to offer. One run may use up more than
    // one queued reply, as grammar does.
    std::function<std::optional<std::string>()> run;
};

TEST_F(AssistEngineRun, ACutOffAnswerIsAFailureAndNeverTakenForTheWhole) {
    struct Case {
        ReplacingJob job;
        std::string answer;  // taken when the model finished it
    };
    const std::vector<Case> cases{
        {{"dictation clean-up", [&] { return cleanUp(); }}, "We are going home tomorrow"},
        {{"proofreading", [&] { return ask("cloud"); }}, "I received it yesterday"},  // whole as far as it goes
        {{"free instruction", [&] { return engine.interpret("Interpret.", "Turn: hi all, I", "cloud", feature, {}); }},
         "Bonjour à tous, je"},
    };
    // Their caps grow with the text, so the status never asks for a shorter one.
    const AssistStatus cutOff = AssistStatus::error(ModelError::keyed("err.answerCutOff").message());
    for (const auto& [job, text] : cases) {
        SCOPED_TRACE(job.name);
        // The same text is sent twice, first finished and then cut off. The finished run shows
        // that the text itself is acceptable, so the cut-off mark alone must cause the refusal
        // below.
        client.enqueue({ScriptedModelClient::Reply::answer(text)});
        ASSERT_NE(job.run(), std::nullopt);
        // The count runs on across the jobs, so each one is measured against its own start.
        const auto failures = engine.failures();
        client.enqueue({ScriptedModelClient::Reply::answer(text, true)});
        EXPECT_EQ(job.run(), std::nullopt);
        EXPECT_EQ(engine.failures(), failures + 1);
        EXPECT_EQ(engine.status(), cutOff);
    }
}

TEST_F(AssistEngineRun, ReasoningThatNeverClosedNeverTakesThePlaceOfTheText) {
    const std::vector<ReplacingJob> jobs{
        {"dictation clean-up", [&] { return cleanUp(); }},
        {"proofreading", [&] { return ask("cloud"); }},
        {"free instruction", [&] { return engine.interpret("Interpret.", "Turn: hi all", "cloud", feature, {}); }},
        {"grammar",
         [&]() -> std::optional<std::string> {
             // Grammar reports failure by throwing where the other jobs return nothing; the catch
             // brings it to the same form.
             try {
                 return translator.fixGrammar(dictated, std::nullopt, {}, {});
             } catch (const ModelError&) {
                 return std::nullopt;
             }
         }},
    };
    // Every request gets it, grammar's second one for the empty answer too.
    const auto reasoning = answer("<think>\nThe user dictated a plan for tomorrow; I should add the commas and");
    // Four jobs make five requests, one each and a second for grammar.
    client.enqueue(std::vector(5, reasoning));
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        const auto result = job.run();
        // The message is built only when the check fails, and it can fail only with a result
        // present, so reading *result there is valid.
        EXPECT_TRUE(!result || result->find("The user") == std::string::npos) << *result;
    }
    // Shows that every job really asked the model; a job that gave up before asking would pass the
    // check above for the wrong reason.
    EXPECT_EQ(calls().size(), 5u);
}

TEST_F(AssistEngineRun, RateLimitsCoolTheProviderDownForTheWaitTheMessageNames) {
    struct Case {
        std::string message;
        long long seconds;
    };
    // A named wait is rounded up to whole seconds (12.3 gives 13) and capped at an hour (7200
    // gives 3600). Without a readable wait it is 60, and "retry after 30s" counts as unreadable.
    // Upper and lower case make no difference.
    for (const auto& [message, seconds] : {
             Case{"Resource exhausted (429). Please retry in 12.3s.", 13},
             Case{"RESOURCE_EXHAUSTED: retryDelay: 45s", 45},
             Case{"Rate limit reached, retry in 7200 s", 3600},
             Case{"429 Too Many Requests", 60},
             Case{"Quota exceeded, retry after 30s", 60},
             Case{"RATE LIMIT", 60},
         }) {
        SCOPED_TRACE(message);
        // Cooldowns belong to an engine, so a new one starts each case without the last one's.
        // Client and clock are shared, which is why calls and time are measured from here.
        AssistEngine fresh(translator, clock, recognizer);
        const std::size_t before = callCount();
        client.enqueue({failure(message)});
        const Clock::Instant start = clock.now();
        EXPECT_EQ(fresh.proofread("i recieve it", "", RequestPriority::user, true, "cloud", {}), std::nullopt);
        EXPECT_EQ(fresh.status(), AssistStatus::rateLimited(start + std::chrono::seconds(seconds)));
        // One second before the end the request is still refused; the next second, exactly at the
        // end, lets it through.
        clock.advance(std::chrono::seconds(seconds - 1));
        EXPECT_EQ(fresh.proofread("i recieve it", "", RequestPriority::user, true, "cloud", {}), std::nullopt);
        EXPECT_EQ(callCount(), before + 1);  // refused without asking
        EXPECT_EQ(fresh.failures(), 2);
        clock.advance(std::chrono::seconds(1));
        // No reply is queued for this request and its result is ignored: only its arrival at the
        // client counts.
        fresh.proofread("i recieve it", "", RequestPriority::user, true, "cloud", {});
        EXPECT_EQ(callCount(), before + 2);
    }
    AssistEngine fresh(translator, clock, recognizer);
    // The digits 429 inside a longer number do not make a rate limit.
    client.enqueue({failure("14290 rows could not be read")});
    fresh.proofread("i recieve it", "", RequestPriority::user, true, "cloud", {});
    EXPECT_EQ(fresh.status(), AssistStatus::error("14290 rows could not be read"));
}

TEST_F(AssistEngineRun, TheCallbackHearsEachRealChangeOnce) {
    std::vector<AssistStatus> heard;
    engine.setOnStatusChange([&](const AssistStatus& status) {
        EXPECT_EQ(engine.status(), status);  // called with the lock released
        heard.push_back(status);
    });
    // The status starts as ok, so the first answer is silent, and so is the second "timed out". Of
    // the seven outcomes five are changes.
    client.enqueue({answer("x"), failure("timed out"), failure("timed out"), failure("refused"), answer("x"),
                    failure(std::string(tooManyRequests)), answer("x")});
    for (int k = 0; k < 6; ++k) ask("cloud");
    const Clock::Instant until = clock.now() + std::chrono::seconds(60);
    // Goes to another provider because "cloud" is now cooling down: a refused request would leave
    // the last reply in the queue and the status unchanged.
    ask("local");
    EXPECT_EQ(heard, (std::vector{AssistStatus::error("timed out"), AssistStatus::error("refused"), AssistStatus::ok(),
                                  AssistStatus::rateLimited(until), AssistStatus::ok()}));
}

TEST_F(AssistEngineRun, ACloudCooldownDoesNotRefuseLocal) {
    client.enqueue({failure(std::string(tooManyRequests)), answer("I received it yesterday")});
    ask("cloud");
    EXPECT_TRUE(engine.status().isRateLimited());
    EXPECT_EQ(ask("local"), "I received it yesterday");
    // The status follows the latest outcome of any provider, so it reads ok while "cloud" is still
    // cooling down and is refused on the next line.
    EXPECT_EQ(engine.status(), AssistStatus::ok());
    EXPECT_EQ(ask("cloud"), std::nullopt);
    EXPECT_EQ(callCount(), 2u);
    // The refusal comes before a client is asked for, so "cloud" appears once despite its two
    // requests.
    EXPECT_EQ(providers, (std::vector<std::string>{"cloud", "local"}));
    EXPECT_EQ(engine.failures(), 2);
}

TEST_F(AssistEngineRun, RefusedRequestsCountAndLeaveTheStatus) {
    client.enqueue({failure(std::string(tooManyRequests))});
    ask("cloud");
    const AssistStatus limited = engine.status();
    int changes = 0;
    // Set after the first request, so the change to rate limited is not counted.
    engine.setOnStatusChange([&](const AssistStatus&) { ++changes; });
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ask("cloud"), std::nullopt);
    // One for the rate limit itself and three for the refusals.
    EXPECT_EQ(engine.failures(), 4);
    EXPECT_EQ(engine.status(), limited);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(callCount(), 1u);
}

TEST_F(AssistEngineRun, TheStatusReturnsToOkAfterTheWait) {
    client.enqueue({failure("429: retry in 10s")});
    ask("cloud");
    // Atomic because the reset calls back from a thread other than the test's.
    std::atomic<int> changes = 0;
    engine.setOnStatusChange([&](const AssistStatus& status) {
        EXPECT_EQ(status, AssistStatus::ok());
        ++changes;
    });
    clock.advance(std::chrono::seconds(9));
    EXPECT_TRUE(engine.status().isRateLimited());  // the reset is not due yet, so it cannot have run
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(test::waitFor([&] { return engine.status().isOk(); }));
    // The callback runs after the new status is in place, so seeing ok does not yet mean that it
    // was called; it needs its own wait.
    EXPECT_TRUE(test::waitFor([&] { return changes == 1; }));
}

TEST_F(AssistEngineRun, AnEarlierResetMaySetOkWhileALaterCooldownStillRefuses) {
    // "cloud" is limited at 0 s until 10 s, "local" at 5 s until 65 s. At 10 s the first reset
    // turns the status to ok, yet "local" stays refused for another 55 s, while "cloud" is asked
    // again.
    client.enqueue({failure("429: retry in 10s"), failure("429: retry in 60s")});
    ask("cloud");
    clock.advance(std::chrono::seconds(5));
    ask("local");
    clock.advance(std::chrono::seconds(5));
    EXPECT_TRUE(test::waitFor([&] { return engine.status().isOk(); }));
    EXPECT_EQ(ask("local"), std::nullopt);
    EXPECT_EQ(callCount(), 2u);
    ask("cloud");
    EXPECT_EQ(callCount(), 3u);
}

TEST_F(AssistEngineRun, AResetLeavesAnErrorThatCameAfterItsRateLimit) {
    client.enqueue({failure("429: retry in 10s"), failure("429: retry in 20s"), failure("refused")});
    // Three providers, so that no request is refused by another's cooldown and all three replies
    // are used.
    ask("a");
    ask("b");
    ask("c");
    clock.advance(std::chrono::seconds(10));
    clock.waitForSleepers(1);  // the first reset has run: the queue waits for the second
    EXPECT_EQ(engine.status(), AssistStatus::error("refused"));
}

// The reset of one cooldown is held up in its callback, so a later cooldown's status outlives its own time.
TEST_F(AssistEngineRun, ARequestAfterTheCooldownReachesTheModelWhileTheStatusStillReadsRateLimited) {
    // The engine's reset workers may still call back after the test body: what they touch lives with the callback.
    struct Gate {
        // Requests made by the test call back on this thread and must pass, or the test would
        // block itself.
        std::thread::id testThread = std::this_thread::get_id();
        Promise<void> release;
        // Set by the first callback from a reset worker; later ones see it and return at once, so
        // only one is ever held.
        std::atomic<bool> held = false;
    };
    const auto gate = std::make_shared<Gate>();
    engine.setOnStatusChange([gate](const AssistStatus&) {
        if (std::this_thread::get_id() == gate->testThread || gate->held.exchange(true)) return;
        gate->release.wait({});
    });
    // "first" cools down from 0 s to 10 s, "second" from 10 s to 11 s.
    client.enqueue({failure("429: retry in 10s"), failure("429: retry in 1s"), answer("I received it yesterday")});
    ask("first");
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(test::waitFor([&] { return gate->held.load(); }));  // the first reset runs, and waits
    ask("second");
    const AssistStatus limited = engine.status();
    EXPECT_TRUE(limited.isRateLimited());
    clock.advance(std::chrono::seconds(1));
    // The time of "second" is up, but its reset has not run while the first one is held in the
    // callback, so the status is out of date.
    EXPECT_EQ(engine.status(), limited);
    // Whether a request is refused depends on the provider's own cooldown, not on the status
    // shown.
    EXPECT_EQ(ask("second"), "I received it yesterday");
    EXPECT_EQ(engine.status(), AssistStatus::ok());
    // Lets the held worker go; without it that thread would wait on.
    gate->release.resolve();
}

TEST_F(AssistEngineRun, ClearErrorTurnsOnlyAnErrorIntoOk) {
    std::vector<AssistStatus> heard;
    engine.setOnStatusChange([&](const AssistStatus& status) { heard.push_back(status); });
    engine.clearError();
    EXPECT_TRUE(heard.empty());

    client.enqueue({failure(std::string(tooManyRequests))});
    ask("cloud");
    // Drops the change made by the request itself, so that only what clearError reports is left.
    heard.clear();
    engine.clearError();
    EXPECT_TRUE(engine.status().isRateLimited());
    EXPECT_TRUE(heard.empty());

    client.enqueue({failure("refused")});
    ask("local");
    heard.clear();
    engine.clearError();
    // The second call finds ok already in place and reports nothing, hence a single entry below.
    engine.clearError();
    EXPECT_EQ(engine.status(), AssistStatus::ok());
    EXPECT_EQ(heard, std::vector{AssistStatus::ok()});
}

TEST_F(AssistEngineRun, OnlyTheCallersOwnStopPassesACancellationThrough) {
    client.closeGate();
    std::stop_source stop;
    auto waiting = Task<std::optional<std::string>>::spawn([&] { return ask("cloud", stop.get_token()); });
    // The request must be inside the client before the stop, so that it is interrupted under way
    // and not before it began.
    ASSERT_TRUE(client.waitForWaiting(1));
    stop.request_stop();
    EXPECT_THROW(waiting.get(), CancellationError);
    // The caller's own stop neither counts as a failure nor touches the status.
    EXPECT_EQ(engine.failures(), 0);
    EXPECT_EQ(engine.status(), AssistStatus::ok());

    // Work that the caller did not stop is a failure like any other.
    client.openGate();
    // The same exception type, but no stop was requested, so it is swallowed, counted and shown by
    // its message.
    client.enqueue({ScriptedModelClient::Reply::failure(CancellationError())});
    EXPECT_EQ(ask("cloud"), std::nullopt);
    EXPECT_EQ(engine.failures(), 1);
    EXPECT_EQ(engine.status(), AssistStatus::error("cancelled"));
}

TEST_F(AssistEngineRun, TheModelChoiceJoinsFourSettings) {
    // The separators stay when a setting is missing, so each value keeps its place.
    EXPECT_EQ(AssistEngine::modelChoice({}), "|||");
    EXPECT_EQ(AssistEngine::modelChoice({{"apiProvider", "cloud"},
                                         {"assistProvider", "local"},
                                         {"localLlmModel", "qwen-3"},
                                         {"activeCloudPreset", "tolvex"},
                                         {"other", "x"}}),
              "cloud|local|qwen-3|tolvex");
    // Values that are not strings appear in their JSON form; missing ones stay empty between the
    // separators.
    EXPECT_EQ(AssistEngine::modelChoice({{"assistProvider", 5}, {"activeCloudPreset", true}}), "|5||true");
}

TEST_F(AssistEngineRun, CanCompleteNeedsALocalModelThatFollowsInstructions) {
    EXPECT_EQ(translator.assistProvider(), "local");
    EXPECT_TRUE(engine.canComplete());
    // Saving the setting is enough: the same engine goes by the new model at its next check.
    useModel("plain");
    EXPECT_FALSE(engine.canComplete());
}

}  // namespace
}  // namespace tolvex
