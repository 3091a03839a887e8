/*
 * Pins down how CloudClient forms its addresses and how wholeAnswer turns one or more asks into a
 * single text. The ask callbacks are lambdas that answer or throw as scripted and note what they
 * were given, so the number and order of asks can be checked. A transient error leads to another
 * attempt after a wait, an empty answer to one extra ask, and a cut-off answer to halving. Tests
 * with waits run wholeAnswer on a Task and advance a ManualClock only once the task is asleep.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "LanguageModels/CloudClient.hpp"

// The parts of the cloud client that need no service: its addresses and the retries and halving of wholeAnswer.
// The requests themselves are tested against a fake service in CloudClientIntegrationTests.
namespace tolvex {
namespace {

using namespace std::chrono_literals;

CloudClient clientFor(const std::string& cloudUrl) {
    // The lambda keeps its own copy of the address, since the client calls it after the caller's
    // string may be gone.
    return CloudClient(
        [cloudUrl] {
            ModelSettings settings;
            settings.cloudUrl = cloudUrl;
            return settings;
        },
        Prompts());
}

// A transient error: the key together with the status parameter makes it one, not the wording.
ModelError busy() { return ModelError::keyed("err.cloudStatus", {{"status", "503"}, {"message", "busy"}}); }

// The key of the ModelError that `work` throws.
template <class F>
std::optional<std::string> failureKey(F&& work) {
    try {
        work();
    } catch (const ModelError& error) {
        return error.key();
    }
    // Reached only when `work` returns normally; exceptions other than ModelError pass through to
    // the test.
    ADD_FAILURE() << "no ModelError";
    return std::nullopt;
}

TEST(CloudClientAddress, BaseAddressIsTrimmedGivenASchemeAndNoTrailingSlash) {
    const auto client = clientFor("http://127.0.0.1:9/v1/");
    // Spaces and the tab go, all three trailing slashes go, and https is added because no scheme
    // is given. An http address, as in the next line, keeps its scheme.
    EXPECT_EQ(client.baseUrl(" \texample.com/api/v1/// "), "https://example.com/api/v1");
    EXPECT_EQ(client.baseUrl("http://nas:8080/v1"), "http://nas:8080/v1");
    EXPECT_EQ(client.baseUrl(), "http://127.0.0.1:9/v1");
}

TEST(CloudClientAddress, ChatAddressAppendsTheEndpointOnce) {
    const auto client = clientFor("https://cloud.example/model/v1");
    EXPECT_EQ(client.chatUrl(), "https://cloud.example/model/v1/chat/completions");
    // An address that already ends in the endpoint is recognised despite its trailing slash, so
    // the endpoint is not appended twice.
    EXPECT_EQ(client.chatUrl("https://api.example/v1/chat/completions/"), "https://api.example/v1/chat/completions");
    EXPECT_EQ(client.chatUrl("https://not a host/v1"), std::nullopt);
}

TEST(WholeAnswer, RetriesTransientFailuresAfterTheirWaitsWithTheTryBound) {
    ManualClock clock;
    // Atomic because the test thread reads it while the task may still be counting.
    std::atomic<int> calls = 0;
    std::vector<std::string> tries;
    const auto ask = [&](const std::string&) -> ModelAnswer {
        tries.push_back(RequestTry::headerValue());
        if (++calls < 3) throw busy();
        return {"done", false};
    };
    auto task =
        Task<std::string>::spawn([&](std::stop_token stop) { return wholeAnswer("text", 0, ask, stop, clock); });
    for (const auto wait : {1500ms, 4000ms}) {
        clock.waitForSleepers(1);
        const int before = calls;
        clock.advance(wait - 1ms);
        // One millisecond before its time the wait must still be running, with no further call
        // made.
        EXPECT_EQ(clock.sleeperCount(), 1u);
        EXPECT_EQ(calls, before);
        clock.advance(1ms);
    }
    EXPECT_EQ(task.get(), "done");
    EXPECT_EQ(tries, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
}

TEST(WholeAnswer, GivesUpAfterThreeAttemptsOrAtOnceForOtherErrors) {
    ManualClock clock;
    int calls = 0;
    auto task = Task<std::optional<std::string>>::spawn([&](std::stop_token stop) {
        return failureKey([&] {
            wholeAnswer(
                "text", 0,
                [&](const std::string&) -> ModelAnswer {
                    ++calls;
                    throw busy();
                },
                stop, clock);
        });
    });
    // Three attempts have only two waits between them; after the third failure the error comes out
    // at once.
    clock.waitForSleepers(1);
    clock.advance(1500ms);
    clock.waitForSleepers(1);
    clock.advance(4000ms);
    EXPECT_EQ(task.get(), "err.cloudStatus");
    EXPECT_EQ(calls, 3);

    int plainCalls = 0;
    const auto plain = [&](const std::string&) -> ModelAnswer {
        ++plainCalls;
        // Mentions a 503 only in its text and has no key, so it is not retried.
        throw ModelError("The server answered (HTTP 503)");
    };
    // Runs on the test's own thread: a retry would sleep on a clock that nobody advances, and the
    // test would hang.
    EXPECT_THROW(wholeAnswer("text", 0, plain, {}, clock), ModelError);
    EXPECT_EQ(plainCalls, 1);
}

TEST(WholeAnswer, CancellationEndsTheWaitBetweenAttempts) {
    ManualClock clock;
    auto task = Task<std::string>::spawn([&](std::stop_token stop) {
        return wholeAnswer(
            "text", 0, [](const std::string&) -> ModelAnswer { throw busy(); }, stop, clock);
    });
    clock.waitForSleepers(1);
    // The clock stands still, so it is the cancellation that ends the wait, and it comes out as
    // CancellationError instead of the last busy error.
    task.cancel();
    EXPECT_THROW(task.get(), CancellationError);
}

TEST(WholeAnswer, AnEmptyAnswerIsAskedOnceMoreOutsideTheAttempts) {
    std::vector<std::optional<RequestTry>> tries;
    std::vector<ModelAnswer> answers{{"", false}, {"second", false}};
    const auto ask = [&](const std::string&) {
        tries.push_back(RequestTry::current());
        return answers[tries.size() - 1];
    };
    EXPECT_EQ(wholeAnswer("text", 0, ask), "second");
    // The extra ask runs with no try bound, so it does not count as attempt 2 of 3.
    EXPECT_EQ(tries, (std::vector<std::optional<RequestTry>>{RequestTry(1, 3), std::nullopt}));

    int calls = 0;
    const auto empty = [&](const std::string&) {
        ++calls;
        return ModelAnswer{};
    };
    EXPECT_EQ(failureKey([&] { wholeAnswer("text", 0, empty); }), "err.emptyAnswer");
    EXPECT_EQ(calls, 2);
    // A blank text may have an empty answer: it is asked once, with neither a second ask nor an
    // error.
    EXPECT_EQ(wholeAnswer(" \n ", 0, empty), "");
    EXPECT_EQ(calls, 3);
}

TEST(WholeAnswer, ACutOffAnswerIsHalvedAndEachHalfAskedOnItsOwn) {
    std::vector<std::string> asked;
    const auto ask = [&](const std::string& text) {
        asked.push_back(text);
        // Only the full text is cut off. Its partial answer is dropped, and the answers to the
        // halves are joined with the space that stood between them.
        if (text == "Alpha one. Beta two.") return ModelAnswer{"Alp", true};
        return ModelAnswer{"<" + text + ">", false};
    };
    EXPECT_EQ(wholeAnswer("Alpha one. Beta two.", 0, ask), "<Alpha one.> <Beta two.>");
    EXPECT_EQ(asked, (std::vector<std::string>{"Alpha one. Beta two.", "Alpha one.", "Beta two."}));
}

TEST(WholeAnswer, CutOffEndsAtTheFourthHalvingOrWhenNoHalvesCanBeMade) {
    std::vector<std::string> asked;
    const auto alwaysCut = [&](const std::string& text) {
        asked.push_back(text);
        return ModelAnswer{"", true};
    };
    // A short text would not fit better shorter: the answer was cut off, and that is what the error says.
    EXPECT_EQ(failureKey([&] { wholeAnswer("one two three four five six seven eight nine ten", 0, alwaysCut); }),
              "err.answerCutOff");
    // The first half is followed down to the last depth, and its failure ends everything, so no
    // second half is ever asked.
    ASSERT_EQ(asked.size(), 4u);  // depths 0 to 3 along the first halves
    for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_LT(asked[i].size(), asked[i - 1].size());

    asked.clear();
    EXPECT_EQ(failureKey([&] { wholeAnswer("x", 0, alwaysCut); }), "err.answerCutOff");
    // A single character cannot be split, so the error follows the first ask.
    EXPECT_EQ(asked.size(), 1u);
}

TEST(WholeAnswer, OnlyATextTooLongForOneAnswerIsToldToBeShorter) {
    const auto alwaysCut = [](const std::string&) { return ModelAnswer{"", true}; };
    // 0.8 tokens a UTF-16 unit and 256 more reach the most an answer may have (8192 tokens) from 9920 units on.
    for (const auto& [units, key] : std::vector<std::pair<std::size_t, std::string>>{
             {9919, "err.answerCutOff"}, {9920, "err.cutOff"}, {40000, "err.cutOff"}}) {
        // Plain ASCII, so a byte equals a UTF-16 unit, and resize cuts the text to the exact
        // length. At 9920 units 7936 + 256 gives 8192; at 9919 the sum is 8191.2, just below the
        // limit.
        std::string text;
        while (text.size() < units) text += "word ";
        text.resize(units);
        // Starting at depth 3 leaves no halving, so the error is chosen for this very text and
        // must match what cutOffError says of it.
        EXPECT_EQ(failureKey([&] { wholeAnswer(text, 3, alwaysCut); }), key) << units;
        EXPECT_EQ(cutOffError(text).key(), key) << units;
    }
}

}  // namespace
}  // namespace tolvex
