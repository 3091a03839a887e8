#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ProcessInfo.hpp"
#include "Platform/ProcessTable.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace ProcessTable = platform::ProcessTable;
using namespace std::chrono_literals;

// A stand-in server: a shell with its command line and environment. Its input is a pipe that the test closes at
// the end, so that a script reading it ends then.
struct StandIn {
    std::string script;
    std::vector<std::string> arguments;  // after the script: $0 and the rest
    std::vector<std::string> environment;
};

bool alive(pid_t pid) {
    const auto stat = ProcessTable::stat(pid);
    return stat && stat->state != 'Z' && stat->state != 'X';
}

// Collects the zombies of adopted processes.
void reapZombies() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        reapZombies();
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// This test process as a session manager: it adopts the orphans of its descendants while it lives.
class ServerReaperTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

    void TearDown() override {
        close(input);
        for (const pid_t pid : started) kill(pid, SIGKILL);
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        waitFor([&] { return std::none_of(started.begin(), started.end(), alive); }, 5s);
        reapZombies();
    }

    // Starts the stand-ins from a child that then exits, so that this process adopts them; their ids in order.
    std::vector<pid_t> leaveBehind(const std::vector<StandIn>& standIns) {
        std::vector<std::vector<std::string>> argumentTexts, environmentTexts;
        for (const auto& standIn : standIns) {
            std::vector<std::string> arguments{"sh", "-c", standIn.script};
            arguments.insert(arguments.end(), standIn.arguments.begin(), standIn.arguments.end());
            argumentTexts.push_back(arguments);
            std::vector<std::string> environment{"PATH=/usr/bin:/bin"};
            environment.insert(environment.end(), standIn.environment.begin(), standIn.environment.end());
            environmentTexts.push_back(environment);
        }
        const auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> list;
            for (auto& text : texts) list.push_back(text.data());
            list.push_back(nullptr);
            return list;
        };
        std::vector<std::vector<char*>> argv, envp;
        for (std::size_t i = 0; i < standIns.size(); ++i) {
            argv.push_back(pointers(argumentTexts[i]));
            envp.push_back(pointers(environmentTexts[i]));
        }
        int pipe[2], stdinPipe[2];
        EXPECT_EQ(::pipe(pipe), 0);
        EXPECT_EQ(::pipe(stdinPipe), 0);
        const int null = open("/dev/null", O_WRONLY);
        const pid_t parent = fork();
        if (parent == 0) {
            dup2(stdinPipe[0], 0);
            dup2(null, 1);
            dup2(null, 2);
            close(stdinPipe[1]);
            for (std::size_t i = 0; i < argv.size(); ++i) {
                const pid_t child = fork();
                if (child == 0) {
                    execve("/bin/sh", argv[i].data(), envp[i].data());
                    _exit(127);
                }
                (void)!write(pipe[1], &child, sizeof child);
            }
            _exit(0);
        }
        close(pipe[1]);
        close(stdinPipe[0]);
        close(null);
        input = stdinPipe[1];
        std::vector<pid_t> pids(standIns.size());
        for (auto& pid : pids) EXPECT_EQ(read(pipe[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
        close(pipe[0]);
        waitpid(parent, nullptr, 0);
        started.insert(started.end(), pids.begin(), pids.end());
        return pids;
    }

    test::TempDir dir;
    std::vector<pid_t> started;
    int input = -1;  // the write end of the stand-ins' input
};

TEST_F(ServerReaperTest, EndsTheLeftoversOfTheModelsFolderAndNothingElse) {
    const auto models = (dir / "models").string();
    const std::string marker = "TOLVEX_LOCAL_SERVER=1";  // what the app's server launches set
    // A server that ignores SIGTERM and has a child; one of another folder; one without our marker (the user's
    // own); one whose names are only in its environment.
    const auto pids = leaveBehind({
        {"trap '' TERM; sleep 1000 & wait; :", {"llama-server", "-m", models + "/llm/x.gguf"}, {marker}},
        {"read line; :", {"llama-server", "-m", (dir / "models-old").string() + "/llm/x.gguf"}, {marker}},
        {"read line; :", {"llama-server", "-m", models + "/llm/x.gguf"}, {}},
        {"read line; :", {"server"}, {marker, "SERVER=whisper-server", "MODEL=" + models + "/whisper/m.bin"}},
    });
    const pid_t stubborn = pids[0], otherFolder = pids[1], usersOwn = pids[2], environmentOnly = pids[3];
    for (const pid_t pid : pids) ASSERT_EQ(ProcessTable::stat(pid)->parent, getpid());
    ASSERT_TRUE(waitFor([&] { return !ProcessTable::children(stubborn).empty(); }, 30s));
    const pid_t stubbornChild = ProcessTable::children(stubborn).front();
    started.push_back(stubbornChild);

    const auto output = dir / "probe.txt";
    const auto probe = platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_reaper_probe";
    test::ChildProcess app(probe, {models, "9"}, {.environment = {}, .output = output});
    ASSERT_TRUE(waitFor([&] { return test::readFile(output).find('\n') != std::string::npos; }, 10s));
    int found = -1, ownServer = 0;
    std::istringstream(test::readFile(output)) >> found >> ownServer;
    EXPECT_EQ(found, 2);

    // SIGTERM ends the plain one at once; the stubborn family waits for the delayed kill.
    EXPECT_TRUE(waitFor([&] { return !alive(environmentOnly); }, 3s));
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(alive(stubborn));
    EXPECT_TRUE(waitFor([&] { return !alive(stubborn) && !alive(stubbornChild); }, 30s));

    EXPECT_TRUE(alive(otherFolder));
    EXPECT_TRUE(alive(usersOwn));
    EXPECT_TRUE(alive(ownServer));
}

}  // namespace
}  // namespace tolvex
