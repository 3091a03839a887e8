#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/ManualMainQueue.hpp"
#include "InlineAssist/WatcherProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// This process's resident memory ("VmRSS") or its peak since the last reset ("VmHWM"), in bytes.
std::size_t residentBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with(field + ":")) continue;
        std::istringstream value(line.substr(field.size() + 1));
        std::size_t kilobytes = 0;
        value >> kilobytes;
        return kilobytes * 1024;
    }
    return 0;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// fieldwatch stand-ins started through the real client, with the debug log in the test's folder and a main queue run
// by the test; what the helper says and the notice of its end are recorded as the main thread takes them.
class WatcherProcessBounds : public testing::Test {
public:
    WatcherProcessBounds() { MainQueue::install(main); }
    ~WatcherProcessBounds() override {
        if (process) process->terminate();
        process.reset();
        MainQueue::install(nullptr);
    }

    void launch(const std::string& script) {
        const auto program = dir / "fieldwatch";
        std::ofstream(program) << script;
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        process = WatcherProcess::launch(program,
                                         {.output =
                                              [this](WatcherProcess::Serial, const std::vector<nlohmann::json>& got) {
                                                  events.insert(events.end(), got.begin(), got.end());
                                              },
                                          .ended = [this](WatcherProcess::Serial) { ended = true; }});
    }

    // Runs the main queue until `done` holds, noting the longest single run; false after `limit`.
    bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        return waitFor(
            [&] {
                const auto began = Steady::now();
                main->drain();
                longestDrain = std::max(longestDrain, Steady::now() - began);
                return done();
            },
            limit);
    }

    std::string log() const { return readFile(dir / "state" / "Tolvex" / "debug.log"); }

    TempDir dir;
    ScopedDebugEnvironment debug{
        {"HOME", dir.path().string()}, {"XDG_STATE_HOME", (dir / "state").string()}, {"TOLVEX_DEBUG", "1"}};
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    std::unique_ptr<WatcherProcess> process;
    std::vector<nlohmann::json> events;
    bool ended = false;
    Steady::duration longestDrain{};
};

// A fieldwatch that writes a gigabyte without a line end costs the app no more than its line cap: the line is
// dropped as soon as it passes the cap, said once in the debug log, and the line after it is taken as any other.
TEST_F(WatcherProcessBounds, DropsALineThatNeverEndsInBoundedMemory) {
    launch("#!/bin/sh\nhead -c 1073741824 /dev/zero\nprintf '\\n{\"type\":\"tab\"}\\n'\nexec cat >/dev/null\n");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak is measured from here
    const std::size_t before = residentBytes("VmRSS");
    ASSERT_TRUE(runMainUntil([&] { return !events.empty(); }, 120s));
    EXPECT_LT(residentBytes("VmHWM") - before, std::size_t{150} << 20);
    EXPECT_LT(longestDrain, 1s) << "the main thread kept answering";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "tab");
    EXPECT_TRUE(waitFor([&] { return occurrences(log(), "fieldwatch wrote a line longer than 1048576 bytes") == 1; }))
        << log();
}

// What a helper writes faster than the main thread takes it waits in the helper's pipe, not in the app: reading
// pauses while the posted events pass their bound, and nothing is lost or reordered.
TEST_F(WatcherProcessBounds, ReadsNoFasterThanTheMainThreadTakes) {
    launch(
        "#!/bin/sh\nd=$(dirname \"$0\")\ni=0\nwhile [ $i -lt 400 ]; do\n"
        "printf '{\"n\":%d,\"pad\":\"%065536d\"}\\n' $i 0; i=$((i+1)); echo $i > \"$d/written\"\ndone\n"
        "exec cat >/dev/null\n");
    ASSERT_TRUE(waitFor([&] { return !readFile(dir / "written").empty(); }));
    std::this_thread::sleep_for(1s);  // the helper writes on while nobody takes its events
    std::string written;              // empty for a moment while the helper writes it anew
    ASSERT_TRUE(waitFor([&] { return !(written = readFile(dir / "written")).empty(); }));
    EXPECT_LT(std::stoi(written), 200) << "no more than about 4 MB of 26 MB was read";
    ASSERT_TRUE(runMainUntil([&] { return events.size() == 400; }));
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]["n"], i);
}

// A helper that has stopped reading must not hold the main thread: its commands wait in a queue of their own, and
// go out in order once it reads again.
TEST_F(WatcherProcessBounds, QueuesCommandsForAStoppedHelperWithoutWaiting) {
    launch("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nexec cat > \"$(dirname \"$0\")/input\"\n");
    const auto helper = readPid(dir / "pid");
    ASSERT_TRUE(helper);
    ASSERT_EQ(::kill(*helper, SIGSTOP), 0);
    // Should a write block, the helper is let go after a while, so that the test fails instead of hanging.
    std::jthread release([pid = *helper](std::stop_token stop) {
        for (int i = 0; i < 200 && !stop.stop_requested(); ++i) std::this_thread::sleep_for(100ms);
        ::kill(pid, SIGCONT);
    });
    const std::string command = "INSPECT:" + std::string(991, 'x') + "\n";  // 1,000 bytes
    Steady::duration longest{};
    const auto began = Steady::now();
    for (int i = 0; i < 1000; ++i) {
        const auto sent = Steady::now();
        process->write(command);
        longest = std::max(longest, Steady::now() - sent);
    }
    const auto all = Steady::now() - began;
    // Each write only queues: the goal is well under 50 ms for all of them; the bounds leave room for a busy machine.
    EXPECT_LT(longest, 500ms);
    EXPECT_LT(all, 2s);
    EXPECT_TRUE(process->running()) << "a megabyte may wait";
    ::kill(*helper, SIGCONT);
    std::string expected;
    for (int i = 0; i < 1000; ++i) expected += command;
    EXPECT_TRUE(waitFor([&] { return readFile(dir / "input") == expected; }));
}

// A helper that lets more commands pile up than may wait reads none any more: it is killed, said in the debug log,
// and its end is reported like any other (the service then starts a fresh one).
TEST_F(WatcherProcessBounds, EndsAHelperWhoseCommandsPileUp) {
    launch("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nexec cat >/dev/null\n");
    const auto helper = readPid(dir / "pid");
    ASSERT_TRUE(helper);
    ASSERT_EQ(::kill(*helper, SIGSTOP), 0);
    // Should a write block, the helper is let go after a while, so that the test fails instead of hanging.
    std::jthread release([pid = *helper](std::stop_token stop) {
        for (int i = 0; i < 200 && !stop.stop_requested(); ++i) std::this_thread::sleep_for(100ms);
        ::kill(pid, SIGCONT);
    });
    const std::string command = "TYPE:0:" + std::string(65'536, 'A') + "\n";
    for (std::size_t sent = 0; sent < WatcherProcess::maxWaitingCommands + (std::size_t{1} << 20);
         sent += command.size())
        process->write(command);
    EXPECT_TRUE(waitFor([&] { return processGone(*helper); }));
    EXPECT_TRUE(runMainUntil([&] { return ended; }));
    EXPECT_TRUE(waitFor([&] { return log().find("fieldwatch reads no commands") != std::string::npos; })) << log();
}

}  // namespace
}  // namespace tolvex::test
