/*
 * Checks the recorder's sample buffer, its running state, and what happens when starts and stops
 * overlap. The overlapping tests run start() on a spawned task, block its body in HeldStarts, and
 * wait until the body has noted its device before they stop the recorder or move a ManualClock, so
 * the order of events does not depend on machine speed. errorKey then collects the task's outcome
 * as a value that can be compared.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioRecorder.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Localization/ModelError.hpp"
#include "support/ProcessWatch.hpp"

// The recorder's own logic, with the start of the recording replaced through its test seam: no sound server here.
namespace tolvex {
namespace {

using namespace std::chrono_literals;

// Holds every start body on the lane until released (or, should the test fail first, for a minute).
class HeldStarts {
public:
    // The device is noted before the wait, so a growing uids() tells a test that a body has
    // entered and is being held. The lock covers just the note; held across the wait, it would
    // block uids() until the release.
    explicit HeldStarts(AudioRecorder& recorder) {
        recorder.engineStartForTesting = [this](const std::optional<std::string>& uid) {
            {
                std::lock_guard guard(mutex_);
                uids_.push_back(uid);
            }
            // Once the promise is fulfilled this returns immediately, so a body that enters after
            // release() is not held at all.
            released_.wait_for(60s);
        };
    }
    ~HeldStarts() { release(); }

    void release() {
        // Tests release by hand and the destructor does so again; a second set_value on the same
        // promise would throw.
        if (!released) release_.set_value();
        released = true;
    }
    std::vector<std::optional<std::string>> uids() {
        std::lock_guard guard(mutex_);
        return uids_;
    }

private:
    std::promise<void> release_;
    // Shared because two bodies can wait at the same time. It must stay declared below release_,
    // since members are initialised in the order of their declaration.
    std::shared_future<void> released_ = release_.get_future().share();
    bool released = false;
    std::mutex mutex_;
    std::vector<std::optional<std::string>> uids_;
};

// The device is copied into the closure because the task can outlive this call. The recorder is
// held by reference and must outlive the task.
Task<void> startInBackground(AudioRecorder& recorder, std::optional<std::string> uid, bool keepingSamples) {
    return Task<void>::spawn([&recorder, uid, keepingSamples] { recorder.start(uid, keepingSamples); });
}

// No value means the start returned normally. A ModelError without a key comes back as "text:
// ...", so it cannot be mistaken for success.
std::optional<std::string> errorKey(Task<void>& task) {
    try {
        task.get();
    } catch (const ModelError& error) {
        return error.key().value_or("text: " + error.text());
    }
    return std::nullopt;
}

TEST(AudioRecorderBuffer, ReadsAreBoundedByTheCount) {
    AudioRecorder recorder;
    recorder.appendSamples(std::vector<float>{1, 2, 3, 4, 5});
    struct Case {
        std::size_t lower, upper;
        std::vector<float> expected;
    };
    // The range is half-open and its upper end is cut to the buffer: with five samples, 3..99
    // gives the two from index 3, while a lower bound at or past the end gives an empty result
    // instead of failing.
    for (const auto& [lower, upper, expected] : std::vector<Case>{
             {0, 5, {1, 2, 3, 4, 5}}, {1, 3, {2, 3}}, {3, 99, {4, 5}}, {5, 9, {}}, {7, 9, {}}, {2, 2, {}}}) {
        EXPECT_EQ(recorder.recordedRange(lower, upper), expected) << lower << ".." << upper;
    }
    EXPECT_EQ(recorder.lastSamples(2), (std::vector<float>{4, 5}));
    EXPECT_EQ(recorder.lastSamples(9), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(recorder.lastSamples(0), std::vector<float>{});
    EXPECT_EQ(recorder.recordedCount(), 5u);
    recorder.clearSamples();
    EXPECT_EQ(recorder.recordedSamples(), std::vector<float>{});
}

TEST(AudioRecorderStop, WithoutAStartReturnsTheKeptSamplesAndLeavesThem) {
    AudioRecorder recorder;
    recorder.appendSamples(std::vector<float>{0.5f, -0.5f});
    EXPECT_EQ(recorder.stop(), (std::vector<float>{0.5f, -0.5f}));
    EXPECT_EQ(recorder.recordedCount(), 2u);
    // With no start in between, the flag alone turns the result of stop() from the two samples
    // into an empty one.
    recorder.setKeep(false);
    EXPECT_EQ(recorder.stop(), std::vector<float>{});
    EXPECT_FALSE(recorder.running());
}

TEST(AudioRecorderStart, RunsTheEngineStartWithTheDeviceAndPassesItsErrorOn) {
    AudioRecorder recorder;
    std::vector<std::optional<std::string>> uids;
    recorder.engineStartForTesting = [&](const std::optional<std::string>& uid) { uids.push_back(uid); };
    recorder.start("usb-mic", false);
    EXPECT_TRUE(recorder.running());
    recorder.stop();
    EXPECT_FALSE(recorder.running());
    recorder.start(std::nullopt, true);
    EXPECT_EQ(uids, (std::vector<std::optional<std::string>>{"usb-mic", std::nullopt}));

    // The exception must come out of start() in the caller with its text unchanged, and the
    // recorder must not count as running afterwards.
    recorder.engineStartForTesting = [](const std::optional<std::string>&) { throw ModelError("the server said no"); };
    try {
        recorder.start(std::nullopt, true);
        ADD_FAILURE() << "the start did not fail";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.text(), "the server said no");
    }
    EXPECT_FALSE(recorder.running());
}

TEST(AudioRecorderStart, WithoutKeepingEmptiesTheBufferAtOnce) {
    AudioRecorder recorder;
    recorder.appendSamples(std::vector<float>{1, 2, 3});
    recorder.engineStartForTesting = [&](const std::optional<std::string>&) {
        // Checked inside the body, so the three old samples are gone before the engine starts and
        // not merely once start() returns. The second start keeps samples, and its body still sees
        // the one appended.
        EXPECT_EQ(recorder.recordedCount(), 0u);
    };
    recorder.start(std::nullopt, false);
    recorder.stop();
    recorder.appendSamples(std::vector<float>{4});
    recorder.engineStartForTesting = [&](const std::optional<std::string>&) {
        EXPECT_EQ(recorder.recordedCount(), 1u);
    };
    recorder.start(std::nullopt, true);
}

// A start superseded before its body ran must still leave the previous recording behind, or the dictation would
// paste that recording again.
TEST(AudioRecorderStart, AStartStoppedBehindABusyLaneLeavesNoEarlierRecording) {
    ManualClock clock;
    AudioRecorder recorder(clock);
    // The buffer must hold something, or an empty result after the stop would prove nothing.
    recorder.appendSamples(std::vector<float>(1600, 0.25f));  // the previous dictation
    HeldStarts held(recorder);
    auto busy = startInBackground(recorder, std::nullopt, true);
    ASSERT_TRUE(test::waitFor([&] { return held.uids().size() == 1; }));  // the first body holds the lane
    auto next = startInBackground(recorder, std::nullopt, false);
    // Without this wait the stop could come before the second start has been queued, and there
    // would be nothing to supersede.
    clock.waitForSleepers(2);  // both wait for their bodies
    const auto returned = recorder.stop();
    held.release();
    EXPECT_EQ(errorKey(busy), std::nullopt);
    EXPECT_EQ(errorKey(next), std::nullopt);
    EXPECT_EQ(held.uids().size(), 1u);  // the second body saw it was superseded and started nothing
    EXPECT_FALSE(recorder.running());
    EXPECT_EQ(recorder.recordedCount(), 0u);
    EXPECT_TRUE(returned.empty());
}

TEST(AudioRecorderStart, AStopDuringTheEngineStartLeavesItStopped) {
    ManualClock clock;
    AudioRecorder recorder(clock);
    HeldStarts held(recorder);
    auto start = startInBackground(recorder, std::nullopt, true);
    ASSERT_TRUE(test::waitFor([&] { return held.uids().size() == 1; }));
    // The body is already inside the engine start here. When it returns after the release, it must
    // not set the recorder running again, and the superseded start() ends without an error.
    recorder.stop();
    held.release();
    EXPECT_EQ(errorKey(start), std::nullopt);
    EXPECT_FALSE(recorder.running());
}

TEST(AudioRecorderStart, AHungStartFailsAtTheDeadlineAndTheNextRunsOnAFreshLane) {
    ManualClock clock;
    AudioRecorder recorder(clock);
    HeldStarts held(recorder);
    auto hung = startInBackground(recorder, "usb-mic", false);
    ASSERT_TRUE(test::waitFor([&] { return held.uids().size() == 1; }));
    // 4.9 s leave the start waiting; the next 100 ms reach the 5 s deadline, and it fails although
    // its body is still held.
    clock.advance(4900ms);
    EXPECT_FALSE(hung.done());
    clock.advance(100ms);
    EXPECT_EQ(errorKey(hung), "err.micNotAnswering");
    EXPECT_FALSE(recorder.running());

    // Not queued behind the stuck body: the next body is held too, alongside it.
    auto next = startInBackground(recorder, std::nullopt, false);
    ASSERT_TRUE(test::waitFor([&] { return held.uids().size() == 2; }));
    // Frees both bodies, the one of the failed start included. Its late return must not disturb
    // the second start, which has to end up running.
    held.release();
    EXPECT_EQ(errorKey(next), std::nullopt);
    EXPECT_TRUE(recorder.running());
}

}  // namespace
}  // namespace tolvex
