#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "Shell/MemoryPressureWatch.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

TEST(MemoryPressureWatch, PrefersTriggersThenTheCgroupsEventsThenNothing) {
    using Kind = MemoryPressureWatch::Kind;
    struct Case {
        bool trigger;
        bool events;
        Kind kind;
    };
    for (const auto& c : {Case{true, true, Kind::trigger}, Case{true, false, Kind::trigger},
                          Case{false, true, Kind::cgroupEvents}, Case{false, false, Kind::none}}) {
        EXPECT_EQ(MemoryPressureWatch::choose(c.trigger, c.events), c.kind) << c.trigger << c.events;
    }
}

TEST(MemoryPressureWatch, RisingCountersOfTheEventsFileAreRecordedOnTheWatchersThread) {
    test::TempDir dir;
    const auto file = dir / "memory.events";
    // Rewritten in place with one write, as the kernel updates the file: single digits keep its length.
    std::ofstream(file) << std::string(64, ' ');
    const auto write = [&](int high, int max, int oom) {
        std::ostringstream text;
        text << "low 0\nhigh " << high << "\nmax " << max << "\noom " << oom << "\noom_kill 0\n";
        std::fstream out(file, std::ios::in | std::ios::out);
        out << text.str();
    };
    write(3, 0, 0);
    std::mutex lock;
    std::vector<bool> recorded;
    std::atomic<bool> offMain = true;
    const auto mainThread = std::this_thread::get_id();
    auto watch = MemoryPressureWatch::watchEvents(file, [&](bool critical) {
        if (std::this_thread::get_id() == mainThread) offMain = false;
        std::lock_guard guard(lock);
        recorded.push_back(critical);
    });
    ASSERT_TRUE(watch);
    const auto count = [&] {
        std::lock_guard guard(lock);
        return recorded.size();
    };
    struct Step {
        int high, max, oom;
        bool critical;
    };
    for (const auto& step : {Step{4, 0, 0, false}, Step{4, 1, 0, true}, Step{4, 1, 1, true}, Step{5, 1, 1, false}}) {
        const auto before = count();
        write(step.high, step.max, step.oom);
        ASSERT_TRUE(test::waitFor([&] { return count() > before; }));
        std::lock_guard guard(lock);
        EXPECT_EQ(recorded.back(), step.critical);
    }
    watch.reset();
    EXPECT_TRUE(offMain);
}

}  // namespace
}  // namespace tolvex
