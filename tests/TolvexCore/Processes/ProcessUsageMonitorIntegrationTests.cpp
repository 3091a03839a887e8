#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Processes/ProcessUsageMonitor.hpp"
#include "Processes/Subprocess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::TempDir;

constexpr std::uint64_t MiB = 1 << 20;

const UsageSample::Part* partOf(const UsageSample& sample, UsagePart part) {
    auto found = std::find_if(sample.parts.begin(), sample.parts.end(), [&](const auto& p) { return p.part == part; });
    return found == sample.parts.end() ? nullptr : &*found;
}

using Started = test::StartedProcess;

void writeSynced(const fs::path& file, std::uint64_t bytes) {
    const int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    const std::string block(MiB, 'm');
    for (std::uint64_t written = 0; written < bytes; written += MiB)
        ASSERT_EQ(write(fd, block.data(), MiB), ssize_t(MiB));
    fsync(fd);  // clean pages, as a downloaded model's are
    close(fd);
}

TEST(ProcessUsageMonitor, TheFirstSampleIsAbsentAndTheNextMeasuresTheAppAndItsBusyChild) {
    TempDir models;
    ProcessUsageMonitor monitor(models.path());
    EXPECT_EQ(monitor.modelsDir(), fs::canonical(models.path()).string() + "/");
    Started busy(Subprocess::spawn("/bin/sh", {"-c", "while :; do :; done"}, std::nullopt));
    EXPECT_FALSE(monitor.sample());
    std::this_thread::sleep_for(300ms);  // CPU time for the child to use
    const auto sample = monitor.sample();
    ASSERT_TRUE(sample);
    const auto* app = partOf(*sample, UsagePart::app);
    ASSERT_TRUE(app);
    EXPECT_GT(app->cpu, 0);
    EXPECT_GT(app->memoryBytes, 0u);
    EXPECT_EQ(sample->gpu, 0);
    EXPECT_EQ(sample->memoryBytes, app->memoryBytes);
}

TEST(ProcessUsageMonitor, AModelServerCountsItsMappedModelFileOnce) {
    TempDir folder;
    fs::create_directories(folder / "models");
    fs::create_directories(folder / "bin");
    writeSynced(folder / "models" / "model.bin", 16 * MiB);
    const auto server = folder / "bin" / "llama-server";  // named like the outside server, so that it counts as llm
    fs::copy_file(test::listenerProgram(), server);
    Started running(Subprocess::spawn(
        server, {"--map", (folder / "models" / "model.bin").string(), "--ready", (folder / "ready").string()},
        std::nullopt));
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(folder / "ready"); }));

    ProcessUsageMonitor monitor(folder / "models");
    EXPECT_GE(ProcessUsageMonitor::mappedFileBytes(running->pid(), monitor.modelsDir()), 16 * MiB);
    EXPECT_EQ(ProcessUsageMonitor::mappedFileBytes(running->pid(), (folder / "other/").string()), 0u);
    monitor.sample();
    const auto sample = monitor.sample();
    ASSERT_TRUE(sample);
    const auto* llm = partOf(*sample, UsagePart::llm);
    ASSERT_TRUE(llm);
    EXPECT_GE(llm->memoryBytes, 16 * MiB);
    EXPECT_LT(llm->memoryBytes, 24 * MiB);  // the file counted twice would be 32 MiB and more
}

// This process's own figure, held in memory written to, so that every page of it is resident.
std::uint64_t appMemoryOf(const std::optional<UsageSample>& sample) {
    const auto* app = sample ? partOf(*sample, UsagePart::app) : nullptr;
    return app ? app->memoryBytes : 0;
}

std::vector<char> touched(std::uint64_t bytes) { return std::vector<char>(bytes, 'm'); }

// Sampling at rest walks no memory maps: a figure is read again once the resident size has moved by a megabyte, or
// after a minute.
TEST(ProcessUsageMonitor, ReadsTheMemoryAgainWhenTheResidentSizeMovedOrAMinutePassed) {
    TempDir models;
    ManualClock clock;
    ProcessUsageMonitor monitor(models.path(), clock);
    monitor.sample();
    // The test's own resident size may move by itself meanwhile (a busy machine reclaims pages), which rightly makes
    // the monitor read again: each round starts from a fresh reading, and one round without such a move must hold.
    std::vector<std::vector<char>> held;
    std::string failed;
    for (int round = 0; round < 5; ++round) {
        clock.advance(ProcessUsageMonitor::memoryKeptFor);
        const std::uint64_t atRest = appMemoryOf(monitor.sample());
        ASSERT_GT(atRest, 0u);
        const auto& small = held.emplace_back(touched(ProcessUsageMonitor::memoryMoveBytes / 4));
        clock.advance(5s);
        if (appMemoryOf(monitor.sample()) != atRest) {
            failed = "a quarter of a megabyte more walked the maps again";
            continue;
        }
        clock.advance(ProcessUsageMonitor::memoryKeptFor);
        const std::uint64_t aMinuteOn = appMemoryOf(monitor.sample());
        if (aMinuteOn < atRest + small.size() / 2) {
            failed = "a minute on, the figure was not read again";
            continue;
        }
        held.emplace_back(touched(16 * MiB));
        clock.advance(5s);
        if (appMemoryOf(monitor.sample()) < aMinuteOn + 15 * MiB) {
            failed = "16 MiB more did not show at once";
            continue;
        }
        return;
    }
    ADD_FAILURE() << failed;
}

TEST(ProcessUsageMonitor, ATreeListsParentsBeforeChildren) {
    Started lone(Subprocess::spawn("/bin/sleep", {"600"}, std::nullopt));
    EXPECT_EQ(ProcessUsageMonitor::tree(lone->pid()), std::vector<pid_t>{lone->pid()});

    TempDir folder;
    Started parent(Subprocess::spawn(
        "/bin/sh", {"-c", "sleep 600 & echo $! > " + (folder / "child").string() + "; wait"}, std::nullopt));
    const auto child = test::readPid(folder / "child");
    ASSERT_TRUE(child);
    EXPECT_EQ(ProcessUsageMonitor::tree(parent->pid()), (std::vector<pid_t>{parent->pid(), *child}));
    const auto mine = ProcessUsageMonitor::tree(getpid());
    EXPECT_EQ(mine.front(), getpid());
    EXPECT_NE(std::find(mine.begin(), mine.end(), *child), mine.end());
}

}  // namespace
}  // namespace tolvex
