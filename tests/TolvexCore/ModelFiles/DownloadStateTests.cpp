/*
 * Exercises the bookkeeping of the one download that may run at a time: its name, byte count,
 * phase, failure and stop signal. begin hands out a stop token or refuses, callbacks feed bytes
 * and phases in, snapshot reads the state and end frees the place. One test uses a second thread
 * to show that putting a file in place and removing it exclude each other.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "ModelFiles/DownloadState.hpp"

namespace tolvex {
namespace {

// begin() returns nothing while another download runs, and a cancel with a name is ignored unless
// that name is running. The count is a plain sum: 40 - 10 = 30.
TEST(DownloadState, OneDownloadAtATimeAndACancelReachesOnlyTheNamedOne) {
    DownloadState state;
    const auto stop = state.begin("alpha", 100);
    ASSERT_TRUE(stop);
    EXPECT_FALSE(state.begin("beta"));
    state.add(40);
    state.add(-10);  // taken back
    state.cancel(std::string("beta"));
    EXPECT_FALSE(stop->stop_requested());
    state.cancel(std::string("alpha"));
    EXPECT_TRUE(stop->stop_requested());

    const auto running = state.snapshot();
    EXPECT_EQ(running.running, "alpha");
    EXPECT_EQ(running.received, 30);
    EXPECT_EQ(running.wanted, 100);
    state.end();
    EXPECT_EQ(state.snapshot().running, std::nullopt);
    EXPECT_EQ(state.snapshot().received, 30);  // kept until the next download or a clear
}

// A delete that meets a download at its very end: either the file is moved in and then removed, or the move is
// called off; never a file moved in after the removal.
TEST(DownloadState, ARemovalNeverRunsWhileAFileIsPutInPlace) {
    DownloadState state;
    const auto stop = state.begin("alpha");
    ASSERT_TRUE(stop);
    std::vector<std::string> steps;
    // Both threads add steps, so the vector needs a lock of its own.
    std::mutex stepsLock;
    const auto note = [&](std::string step) {
        std::lock_guard guard(stepsLock);
        steps.push_back(std::move(step));
    };
    std::promise<void> placing;
    std::thread mover([&] {
        state.settle(*stop, [&] {
            // Fulfilled inside the callback, so the main thread continues only once settle is
            // under way. The sleep that follows gives a removal that did not wait the time to note
            // its step first.
            placing.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            note("moved");
        });
    });
    placing.get_future().wait();
    // Has to block until settle is done; the recorded order proves it.
    state.cancelAndRemove(std::nullopt, [&] { note("removed"); });
    mover.join();
    EXPECT_EQ(steps, (std::vector<std::string>{"moved", "removed"}));

    // Once stopped, nothing is moved in any more.
    bool moved = false;
    // settle checks the stop before it calls the callback, so the file is not touched.
    EXPECT_THROW(state.settle(*stop, [&] { moved = true; }), CancellationError);
    EXPECT_FALSE(moved);
}

// A pause stops the download like a cancel but keeps the partial file. A cancel outranks it in
// either order, and a pause for another name does nothing.
TEST(DownloadState, APauseKeepsThePartialFileUnlessACancelComesFirstOrAfter) {
    const struct {
        const char* name;
        std::vector<std::string> stops;  // "pause" or "cancel", in order; "pause beta" names another download
        bool stopped;
        bool keeps;
    } cases[] = {
        {"a pause", {"pause"}, true, true},
        {"a pause of another download", {"pause beta"}, false, false},
        {"a cancel after a pause", {"pause", "cancel"}, true, false},
        {"a pause after a cancel", {"cancel", "pause"}, true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        DownloadState state;
        const auto stop = state.begin("alpha");
        ASSERT_TRUE(stop);
        // These callbacks read the state at the time of the call, so they show later pauses and
        // even the next download.
        const auto callbacks = state.callbacks([](bool) {});
        for (const auto& how : test.stops) {
            if (how == "cancel") state.cancel();
            if (how == "pause") state.pause();
            if (how == "pause beta") state.pause(std::string("beta"));
        }
        EXPECT_EQ(stop->stop_requested(), test.stopped);
        EXPECT_EQ(callbacks.keepsPartialOnStop(), test.keeps);
        state.end();
        ASSERT_TRUE(state.begin("alpha"));
        EXPECT_FALSE(callbacks.keepsPartialOnStop()) << "a new download starts without the pause";
    }
}

// Repeating the current phase reports nothing, but a new reason within the same phase does. Phase
// changes are forced, byte counts are not.
TEST(DownloadState, APhaseIsReportedOnceWhenItChangesAndEndsWithTheDownload) {
    DownloadState state;
    std::vector<bool> changes;  // the force flag of each change
    const auto callbacks = state.callbacks([&](bool force) { changes.push_back(force); });
    callbacks.onPhase(DownloadPhase::receiving, std::nullopt);  // nothing runs: nothing kept
    EXPECT_EQ(state.snapshot().phase, std::nullopt);

    ASSERT_TRUE(state.begin("alpha"));
    EXPECT_EQ(state.snapshot().phase, DownloadPhase::connecting);
    // begin() has already set this phase, so no change is reported.
    callbacks.onPhase(DownloadPhase::connecting, std::nullopt);
    callbacks.onBytes(10);
    callbacks.onPhase(DownloadPhase::retrying, RetryReason{RetryReasons::http, {{"status", "503"}}});
    callbacks.onPhase(DownloadPhase::retrying, RetryReason{RetryReasons::refused});
    const auto retrying = state.snapshot();
    EXPECT_EQ(retrying.phase, DownloadPhase::retrying);
    EXPECT_EQ(retrying.retryReason, RetryReason{RetryReasons::refused});
    EXPECT_EQ(retrying.received, 10);
    EXPECT_EQ(changes, (std::vector<bool>{false, true, true}));  // the bytes, then two reasons, forced

    state.end();
    EXPECT_EQ(state.snapshot().phase, std::nullopt);
    EXPECT_EQ(state.snapshot().retryReason, std::nullopt);
}

// fail() ignores a CancellationError and keeps the what() text of another exception, which
// outlives nothing but the next begin().
TEST(DownloadState, FailuresKeepTheirTextButACancellationLeavesNone) {
    DownloadState state;
    state.begin("alpha");
    state.fail(std::make_exception_ptr(CancellationError()));
    EXPECT_EQ(state.snapshot().error, std::nullopt);
    state.fail(std::make_exception_ptr(std::runtime_error("disk full")));
    EXPECT_EQ(state.snapshot().error, "disk full");
    state.end();

    ASSERT_TRUE(state.begin("alpha"));  // a new download starts clean
    EXPECT_EQ(state.snapshot().error, std::nullopt);
    state.add(5);
    // Sets the count to zero while the download is still running.
    state.clearCount();
    EXPECT_EQ(state.snapshot().received, 0);
}

}  // namespace
}  // namespace tolvex
