// The threads each engine gets: one processor of those the app may use left free, never more than their cores,
// and the development switch that sets the count outright.
#include <gtest/gtest.h>

#include <fstream>

#include "Processes/EngineThreads.hpp"
#include "support/ProcessorCut.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

TEST(EngineThreads, LeaveOneProcessorFreeAndTakeNoMoreThanTheCores) {
    const struct {
        int processors;
        int cores;
        int threads;
    } cases[]{{1, 1, 1}, {2, 2, 1}, {2, 1, 1}, {3, 3, 2}, {4, 2, 2}, {4, 4, 3}, {15, 15, 14}, {16, 8, 8}, {64, 32, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(EngineThreads::countFor(c.processors, c.cores), c.threads) << c.processors << " on " << c.cores;
}

void writeTopology(const test::TempDir& root, int cpu, int package, int core) {
    const auto folder = root.path() / "sys/devices/system/cpu" / ("cpu" + std::to_string(cpu)) / "topology";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "physical_package_id") << package << "\n";
    std::ofstream(folder / "core_id") << core << "\n";
}

cpu_set_t processors(std::initializer_list<int> cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) CPU_SET(cpu, &set);
    return set;
}

// Two threads of one core count once; cores of the same number in two packages are two; a processor whose topology
// is missing counts as a core of its own.
TEST(EngineThreads, CountTheCoresThatTheProcessorsBelongTo) {
    const test::TempDir root;
    writeTopology(root, 0, 0, 0);
    writeTopology(root, 1, 0, 0);
    writeTopology(root, 2, 0, 1);
    writeTopology(root, 3, 1, 0);
    const struct {
        cpu_set_t set;
        int cores;
    } cases[]{{processors({0, 1}), 1},       {processors({0, 2}), 2},          {processors({0, 1, 2}), 2},
              {processors({0, 1, 2, 3}), 3}, {processors({0, 1, 2, 3, 4}), 4}, {processors({}), 1}};
    for (const auto& c : cases) EXPECT_EQ(EngineThreads::physicalCores(c.set, root.path()), c.cores);
}

// On two processors the engines take one thread, not one for each processor online.
TEST(EngineThreads, FollowTheProcessorsThisThreadMayRunOn) {
    const test::ScopedDebugEnvironment clear{{std::string(EngineThreads::overrideVariable), std::nullopt}};
    for (const int count : {1, 2, 3}) {
        const test::ProcessorCut cut(count);
        const cpu_set_t usable = EngineThreads::usableSet();
        EXPECT_EQ(CPU_COUNT(&usable), cut.count());
        EXPECT_EQ(EngineThreads::count(),
                  EngineThreads::countFor(cut.count(), EngineThreads::physicalCores(cut.processors())));
        EXPECT_LE(EngineThreads::count(), std::max(1, cut.count() - 1));
    }
}

TEST(EngineThreads, TheSwitchSetsACountOfItsOwnAndOnlyAPositiveNumber) {
    const test::ProcessorCut two(2);
    const struct {
        const char* value;
        int threads;
    } cases[]{{"5", 5}, {"1", 1}, {"32", 32}, {"0", 1}, {"-3", 1}, {"x", 1}, {"4x", 1}, {"", 1}, {" 6", 1}};
    for (const auto& c : cases) {
        const test::ScopedDebugEnvironment forced{{std::string(EngineThreads::overrideVariable), c.value}};
        EXPECT_EQ(EngineThreads::count(), c.threads) << '"' << c.value << '"';
    }
}

}  // namespace
}  // namespace tolvex
