// The threads each engine gets: one processor of those the app may use left free, never more than their cores nor
// than the processors idle when it starts, and the development switch that sets the count outright.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Processes/EngineThreads.hpp"
#include "support/ProcessorCut.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::string_literals;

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
        EXPECT_EQ(EngineThreads::mostThreads(),
                  EngineThreads::countFor(cut.count(), EngineThreads::physicalCores(cut.processors())));
        const int threads = EngineThreads::count();
        EXPECT_GE(threads, 1);
        EXPECT_LE(threads, EngineThreads::mostThreads());
        EXPECT_LE(threads, std::max(1, cut.count() - 1));
    }
}

// A /proc/stat line of one processor that spent `busy` ticks in user mode, `idle` idle and `waiting` in iowait.
std::string statLine(int cpu, int busy, int idle, int waiting = 0) {
    return "cpu" + std::to_string(cpu) + " " + std::to_string(busy) + " 0 0 " + std::to_string(idle) + " " +
           std::to_string(waiting) + " 0 0 0 0 0\n";
}

// A reading of processors 0 ... n-1, each with the same ticks, below the line of all processors.
std::string statReading(int count, int busy, int idle) {
    std::string text = "cpu  0 0 0 0 0 0 0 0 0 0\n";
    for (int cpu = 0; cpu < count; ++cpu) text += statLine(cpu, busy, idle);
    return text + "intr 12 3 4\nctxt 99\nbtime 1700000000\n";
}

cpu_set_t lowestProcessors(int count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < count; ++cpu) CPU_SET(cpu, &set);
    return set;
}

const std::string firstReading = statReading(8, 1000, 1000);

// Ten ticks of each of processors 0-3 and 4-7, busy ones spending them all at work and quiet ones all idle.
std::string tenTicksLater(bool lowBusy, bool highBusy) {
    std::string text;
    for (int cpu = 0; cpu < 8; ++cpu) {
        const bool busy = cpu < 4 ? lowBusy : highBusy;
        text += statLine(cpu, busy ? 1010 : 1000, busy ? 1000 : 1010);
    }
    return text;
}

// The idle processors less one, at least one and at most the count given; processors outside the set, missing from
// a reading or whose ticks stand still add nothing; a reading that cannot be read leaves the count given.
TEST(EngineThreads, TakeTheProcessorsThatWereIdleBetweenTwoReadings) {
    const cpu_set_t all = lowestProcessors(8);
    const cpu_set_t low = lowestProcessors(4);
    const struct {
        const char* name;
        std::string before;
        std::string after;
        cpu_set_t set;
        int most;
        int threads;
    } cases[]{
        {"quiet", firstReading, statReading(8, 1000, 1100), all, 7, 7},
        {"quiet, capped", firstReading, statReading(8, 1000, 1100), all, 4, 4},
        {"fully busy", firstReading, statReading(8, 1100, 1000), all, 7, 1},
        {"every processor half busy", firstReading, statReading(8, 1050, 1050), all, 7, 3},
        {"half the processors busy", firstReading, tenTicksLater(true, false), all, 7, 3},
        {"busy outside the set", firstReading, tenTicksLater(false, true), low, 3, 3},
        {"quiet outside the set", firstReading, tenTicksLater(true, false), low, 3, 1},
        {"waiting for the disk counts as idle", firstReading,
         statLine(0, 1000, 1000, 10) + statLine(1, 1000, 1010) + statLine(2, 1000, 1010), low, 3, 2},
        {"rounded up", statLine(0, 0, 0) + statLine(1, 0, 0) + statLine(2, 0, 0),
         statLine(0, 0, 10) + statLine(1, 0, 10) + statLine(2, 4, 6), low, 3, 2},
        {"rounded down", statLine(0, 0, 0) + statLine(1, 0, 0) + statLine(2, 0, 0),
         statLine(0, 0, 10) + statLine(1, 0, 10) + statLine(2, 6, 4), low, 3, 1},
        {"offline processors", statReading(2, 0, 0), statReading(2, 0, 10), low, 3, 1},
        {"gone offline between the readings", firstReading, statReading(3, 1000, 1010), all, 7, 2},
        {"older kernel's four counters", "cpu0 5 0 0 5\ncpu1 5 0 0 5\ncpu2 5 0 0 5\n",
         "cpu0 5 0 0 15\ncpu1 5 0 0 15\ncpu2 5 0 0 15\n", low, 3, 2},
        {"ticks standing still", firstReading, firstReading, all, 7, 7},
        {"no processor of the set", firstReading, statReading(8, 1000, 1100), processors({20, 21}), 5, 5},
        {"no processor lines", "cpu  1 2 3 4\n", "cpu  1 2 3 40\n", all, 6, 6},
        {"empty", "", "", all, 6, 6},
        {"a counter that is not a number", firstReading, statReading(8, 1000, 1100) + "cpu9 1 x 3 4\n", all, 7, 7},
        {"too few counters", firstReading, "cpu0 1 2 3\n", all, 7, 7},
        {"a number too long", firstReading, statReading(8, 1000, 1100) + "cpu9 1 2 3 99999999999999999999999\n", all, 7,
         7},
        {"counters gone back", firstReading, statReading(8, 10, 10), all, 7, 7},
        {"binary", firstReading, "cpu0 \0\xff\x01 2 3 4\n"s, all, 7, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EngineThreads::idleCount(c.before, c.after, c.set, c.most), c.threads) << c.name;
}

// Keeps each processor of the set busy until it ends, as other programs do on a loaded machine.
class BusyProcessors {
public:
    explicit BusyProcessors(const cpu_set_t& set) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &set)) continue;
            threads_.emplace_back([this, cpu](std::stop_token stop) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
                ++spinning_;
                while (!stop.stop_requested()) {
                }
            });
        }
        while (spinning_.load() < static_cast<int>(threads_.size())) std::this_thread::yield();
    }

private:
    std::atomic<int> spinning_{0};
    std::vector<std::jthread> threads_;
};

// The reader takes the file under the root it is given, twice: a missing, damaged or unchanging one leaves the count
// given, while the system's own shows the processors kept busy here.
TEST(EngineThreads, ReadTheProcessorsTicksUnderTheRootGiven) {
    // Two busy processors already count as none idle against a most of two.
    const test::ProcessorCut cut(3);
    if (cut.count() < 2) GTEST_SKIP() << "needs two processors";
    const BusyProcessors busy(cut.processors());
    const test::TempDir root;
    const auto stat = root.path() / "proc/stat";
    const auto countUnderRoot = [&] {
        return EngineThreads::idleCountNow(cut.processors(), 2, root.path(), std::chrono::milliseconds(0));
    };
    EXPECT_EQ(countUnderRoot(), 2);
    std::filesystem::create_directories(stat.parent_path());
    std::ofstream(stat) << "cpu0 1 2 three 4\n";
    EXPECT_EQ(countUnderRoot(), 2);
    std::ofstream(stat) << statReading(16, 1000, 1000);
    EXPECT_EQ(countUnderRoot(), 2);
    // A FIFO in the file's place is not read from, so nothing waits for a writer that never comes.
    std::filesystem::remove(stat);
    ASSERT_EQ(::mkfifo(stat.c_str(), 0600), 0);
    EXPECT_EQ(countUnderRoot(), 2);
    EXPECT_EQ(EngineThreads::idleCountNow(cut.processors(), 2, "/"), 1);
}

// With every usable processor busy, an engine started now gets one thread, whatever the processors and cores allow.
TEST(EngineThreads, AnEngineStartedWhileEveryUsableProcessorIsBusyGetsOneThread) {
    const test::ScopedDebugEnvironment clear{{std::string(EngineThreads::overrideVariable), std::nullopt}};
    // On two processors the most is one thread already: the busy ones make no difference to show.
    const test::ProcessorCut three(3);
    if (three.count() < 3) GTEST_SKIP() << "needs three processors";
    ASSERT_GE(EngineThreads::mostThreads(), 2);
    const BusyProcessors busy(three.processors());
    EXPECT_EQ(EngineThreads::count(), 1);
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
