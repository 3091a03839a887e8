#include "ModelFiles/DownloadState.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Concurrency/Errors.hpp"

namespace tolvex {
namespace {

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
    state.clearCount();
    EXPECT_EQ(state.snapshot().received, 0);
}

}  // namespace
}  // namespace tolvex
