// The development run over a spoken file in virtual time, and its pacing.

#include <gtest/gtest.h>

#include <regex>

#include "Concurrency/Task.hpp"
#include "InterpreterService/InterpreterDebugRun.hpp"
#include "Tolvex/InterpreterService/DebugRunFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;

// The expected sleeps fit a due time of 100 ms per block from the start, the block in hand
// included: with count 0 and 30 ms gone, 100 - 30 leaves 70 ms; with count 9 and 1200 ms gone, the
// 1000 ms mark is past and nothing is slept. The fast case sleeps 20 ms though the same 1200 ms
// have gone.
TEST(DevelopmentRunPacing, RealTimeKeepsToTheDueTimesAndFastRunsPauseBriefly) {
    struct Case {
        std::string name;
        bool realtime;
        std::int64_t count;
        Clock::Duration sinceStart;
        Clock::Duration sleeps;
    };
    const std::vector<Case> cases = {
        {"real time, the first block 30 ms in", true, 0, 30ms, 70ms},
        {"real time, a fraction of a millisecond dropped", true, 0, 29'500us, 70ms},
        {"real time, behind", true, 9, 1200ms, 0ms},
        {"fast", false, 9, 1200ms, 20ms},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ManualClock clock;
        const auto start = clock.now();
        clock.advance(test.sinceStart);
        // pace() raises the count it is handed, so each case gives it a copy and compares with its
        // own value afterwards.
        std::int64_t count = test.count;
        auto paced = Task<void>::spawn(
            [&](std::stop_token stop) { InterpreterDebugRun::pace(clock, count, test.realtime, start, stop); });
        if (test.sleeps > 0ms) {
            // The clock may move only once the worker sleeps: pace() reads the same clock, and an
            // earlier advance would change the elapsed time it measures.
            clock.waitForSleepers(1);
            clock.advance(test.sleeps - 1ms);
            // These 20 ms are real time, in which a worker that woke too soon can finish and be
            // caught; in a 70 ms case the virtual clock now stands 69 ms into the sleep.
            std::this_thread::sleep_for(20ms);
            EXPECT_FALSE(paced.done()) << "woke early";
            clock.advance(1ms);
        }
        paced.get();
        EXPECT_EQ(count, test.count + 1);
    }
}

using DebugRun = DebugRunFixture;

TEST_F(DebugRun, AWholeRunReportsItsLanguageTimeMessageAndSavedSessions) {
    const std::string printed = run("api");
    EXPECT_TRUE(
        std::regex_search(printed, std::regex(R"(\[interpreter\] api: language \? in \d+ ms, message: none\n)")))
        << printed;
    // No pump recognises in this fixture: the phrase the run heard stays as a marked line, the session's only one.
    EXPECT_NE(printed.find("[interpreter] saved sessions: [\" (1)\"]\n"), std::string::npos) << printed;
    EXPECT_EQ(service->status(), Status::idle);
    EXPECT_GE(service->intake().phraseCount(), 1) << "the file was heard";
    expectRestored();
}

TEST_F(DebugRun, AStopPointEndsTheRunEarly) {
    struct Case {
        std::string name;
        std::optional<std::string> now;
    };
    for (const auto& test : std::vector<Case>{{"graceful", std::nullopt}, {"at once", ""}}) {
        SCOPED_TRACE(test.name);
        switches({{"TOLVEX_INTERPRET_STOP_AT", "1"}, {"TOLVEX_INTERPRET_STOP_NOW", test.now}});
        // Saving is on, so the missing line about saved sessions below comes from the stop and not
        // from the setting.
        build({{"interpreterSaveSessions", true}});
        const std::string printed = run();
        EXPECT_TRUE(
            std::regex_search(printed, std::regex(R"(\[interpreter\] local: stopped at 1\.0 s, done in \d+ ms\n)")))
            << printed;
        EXPECT_EQ(printed.find("saved sessions"), std::string::npos);
        // At 16 kHz, 16,000 samples are exactly the 1.0 s that the stop point names.
        EXPECT_EQ(service->intake().samples(), 16'000u) << "one second handed over";
        expectRestored();
    }
}

TEST_F(DebugRun, ARunThatCannotStartSaysWhy) {
    service->recognition().recognizerForTesting = nullptr;  // and no recognition model downloaded
    const std::string printed = run();
    ASSERT_TRUE(service->modelMissing());
    // The whole output is compared, so a run that fails to start may print neither a report nor a
    // list of sessions.
    EXPECT_EQ(printed, "[interpreter] did not start: " + service->message().value_or("?") + "\n");
}

TEST_F(DebugRun, TheTranscriptViewsCanBeFedDirectly) {
    // With no sentence to revise, revise() adds none.
    InterpreterDebugRun::revise(*service, "nothing", true);
    EXPECT_TRUE(service->sentences().empty());
    InterpreterDebugRun::append(*service, "One", "dr", false);
    // An append without a sentence only replaces the draft, here "dr" by "draft"; the revision
    // that follows rewrites sentence 1 and leaves the draft alone.
    InterpreterDebugRun::append(*service, std::nullopt, "draft", false);
    InterpreterDebugRun::revise(*service, "One, two.", true);
    ASSERT_EQ(service->sentences().size(), 1u);
    EXPECT_EQ(service->sentences()[0], (InterpretedSentence{1, "", "One, two.", 1, true, std::nullopt}));
    EXPECT_EQ(service->draft(), "draft");
    InterpreterDebugRun::append(*service, "Three", "", false);
    // The append without a sentence used up no id, so the third call makes sentence 2.
    EXPECT_EQ(service->sentences()[1].id, 2);
}

}  // namespace
}  // namespace tolvex::test
