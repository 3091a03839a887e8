#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Dictation/DictationService.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Phase = DictationService::Phase;

// A recording of one second on the stand-in recorder, whose input the test changes.
class DictationRestarts : public DictationFixture {
protected:
    void startRecording() {
        service->toggle(std::nullopt);
        ASSERT_TRUE(recording());
        for (int i = 0; i < 10; ++i) recorder->appendSamples(tenth(0.5f));
    }

    void inputChanges() {
        ASSERT_TRUE(recorder->onInterrupted);
        recorder->onInterrupted();
    }

    // The change's restart waits for the input to settle, beside the piece and ahead loops of the recording.
    bool restartWaits() {
        return runUntil([&] { return clock.sleeperCount() >= recordingLoops + 1; });
    }

    static constexpr std::size_t recordingLoops = 2;

    // Changes the input and lets the settle time pass until the recorder starts again.
    bool restarts() {
        const int before = recorder->startCount();
        inputChanges();
        return runUntil([&] { return recorder->startCount() > before; }, 100ms);
    }

    // Moves the clock on with nobody waiting for it to matter, and runs what follows.
    void pass(Clock::Duration time) {
        clock.advance(time);
        settle();
    }
};

TEST_F(DictationRestarts, TwoChangesWithinTheSettleTimeGiveOneRestartThatKeepsTheRecording) {
    startRecording();
    inputChanges();
    ASSERT_TRUE(restartWaits());
    pass(200ms);
    inputChanges();
    ASSERT_TRUE(restartWaits());
    pass(100ms);  // the first change's settle time is over
    EXPECT_EQ(recorder->startCount(), 1);

    pass(200ms);
    ASSERT_TRUE(runUntil([&] { return recorder->startCount() == 2; }));
    pass(5s);
    EXPECT_EQ(recorder->startCount(), 2);
    EXPECT_EQ(service->phase(), Phase::recording);
    EXPECT_EQ(recorder->recordedCount(), 16'000u);  // started again keeping the samples
    EXPECT_EQ(service->inputWatch().restarts().times.size(), 1u);
}

TEST_F(DictationRestarts, TheEleventhWithinAMinuteStopsTheRunWhichIsStillTranscribed) {
    struct Case {
        std::string name;
        Clock::Duration pauseBeforeEleventh;
        bool stops;
    };
    for (const auto& test :
         std::vector<Case>{{"all within a minute", 0s, true}, {"the first ten a minute before", 60s, false}}) {
        SCOPED_TRACE(test.name);
        fresh();
        startRecording();
        for (int k = 1; k <= 10; ++k) ASSERT_TRUE(restarts()) << k;
        ASSERT_EQ(service->phase(), Phase::recording);
        pass(test.pauseBeforeEleventh);

        inputChanges();
        if (test.stops) {
            ASSERT_TRUE(runUntil([&] { return finishedRuns().size() == 1; }, 25ms));
            EXPECT_EQ(recorder->startCount(), 11);
            EXPECT_EQ(finishedRuns()[0].samples.size(), 16'000u);
            EXPECT_EQ(service->phase(), Phase::transcribing);
            EXPECT_EQ(service->message(), std::nullopt);  // no notice
            EXPECT_EQ(service->errorsShown(), 0);
        } else {
            ASSERT_TRUE(runUntil([&] { return recorder->startCount() == 12; }, 100ms));
            EXPECT_EQ(service->phase(), Phase::recording);
        }
    }
}

TEST_F(DictationRestarts, AFailedRestartStopsTheRunWhichIsStillTranscribed) {
    startRecording();
    recorder->failure = ModelError::keyed("err.noMicInput");
    inputChanges();
    ASSERT_TRUE(runUntil([&] { return finishedRuns().size() == 1; }, 25ms));
    EXPECT_EQ(finishedRuns()[0].samples.size(), 16'000u);
    EXPECT_EQ(service->phase(), Phase::transcribing);
    EXPECT_EQ(service->message(), std::nullopt);
}

TEST_F(DictationRestarts, AChangeAfterTheRecordingEndedRestartsNothing) {
    struct Case {
        std::string name;
        std::function<void()> end;
    };
    const std::vector<Case> cases = {
        {"a second press", [&] { service->toggle(std::nullopt); }},
        {"a cancel", [&] { service->cancel(); }},
        {"the service released", [&] { service.reset(); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fresh();
        startRecording();
        const auto changed = recorder->onInterrupted;
        inputChanges();
        ASSERT_TRUE(restartWaits());
        test.end();
        changed();  // a change that comes after the end
        for (int i = 0; i < 10; ++i) pass(100ms);
        EXPECT_EQ(recorder->startCount(), 1);
    }
}

}  // namespace
}  // namespace tolvex::test
