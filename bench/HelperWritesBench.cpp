// How long the main thread spends handing fieldwatch its commands while the helper reads none (stopped with SIGSTOP):
// 1 MB of 1,000-byte commands through the client, each write timed. Goal: the longest write and all of them together
// under 50 ms, so the window answers throughout.
//
//   bench_helper_writes [rounds]
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "InlineAssist/WatcherProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace {

using namespace tolvex;
using bench::median;
using bench::milliseconds;

constexpr double goalMs = 50;

struct Round {
    double longestMs = 0;
    double allMs = 0;
};

Round oneRound(const std::filesystem::path& program, const std::filesystem::path& pidFile) {
    std::filesystem::remove(pidFile);
    auto process = WatcherProcess::launch(program, {.output = [](auto, const auto&) {}, .ended = [](auto) {}});
    const auto pid = test::readPid(pidFile);
    if (!pid || ::kill(*pid, SIGSTOP) != 0) throw std::runtime_error("the stand-in did not start");
    const std::string command = "INSPECT:" + std::string(991, 'x') + "\n";
    Round round;
    round.allMs = milliseconds([&] {
        for (int i = 0; i < 1000; ++i)
            round.longestMs = std::max(round.longestMs, milliseconds([&] { process->write(command); }));
    });
    ::kill(*pid, SIGKILL);
    ::kill(*pid, SIGCONT);
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    MainQueue::install(std::make_shared<ManualMainQueue>());
    test::TempDir dir;
    const auto program = dir / "fieldwatch";
    std::ofstream(program) << "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nexec cat >/dev/null\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::vector<double> longest, all;
    for (int i = 0; i < rounds; ++i) {
        const auto round = oneRound(program, dir / "pid");
        longest.push_back(round.longestMs);
        all.push_back(round.allMs);
    }
    const double worst = *std::max_element(all.begin(), all.end());
    std::printf(
        "1 MB of commands to a stopped fieldwatch, %d rounds: longest write %.3f ms (median of rounds), "
        "all writes %.2f ms median, %.2f ms worst; goal under %.0f ms\n",
        rounds, median(longest), median(all), worst, goalMs);
    return worst < goalMs ? 0 : 1;
}
