#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "App/PendingLog.hpp"
#include "support/ScopedDebugEnvironment.hpp"

namespace tolvex {
namespace {

// Lines added while a lock is held reach the log only after the lock's guard has gone, in the order they came, as
// errors (so that a shipped build writes them too).
TEST(PendingLog, WritesItsLinesInOrderOnlyOnceTheLockIsReleased) {
    test::TempDir state;
    test::ScopedDebugEnvironment env({{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", state.path().string()}});
    const auto file = state / "Tolvex/debug.log";
    std::mutex lock;
    {
        PendingLog log("store");
        std::lock_guard guard(lock);
        log.error("first");
        log.error("second");
        EXPECT_FALSE(std::filesystem::exists(file)) << "written with the lock held";
    }
    const std::string text = test::readFile(file);
    const auto second = text.find('\n') + 1;
    ASSERT_GT(second, 0u) << text;
    EXPECT_EQ(text.substr(14, second - 14), "[store] first\n");
    EXPECT_EQ(text.substr(second + 14), "[store] second\n");
}

}  // namespace
}  // namespace tolvex
