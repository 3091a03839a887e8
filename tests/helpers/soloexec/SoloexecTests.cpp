#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PipeWrite.hpp"
#include "Platform/Process.hpp"
#include "Platform/ProcessInfo.hpp"
#include "Processes/Subprocess.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using platform::Process;
using test::TempDir;

const std::filesystem::path soloexec = test::helperDir() / "soloexec";
constexpr Subprocess::Seconds timeout{30};

struct Failure {
    int status;
    std::string output;
};

// soloexec run to its end through the app's own runner: its status and the last words on standard error.
Failure runSoloexec(const std::vector<std::string>& arguments) {
    try {
        Subprocess::run(soloexec, arguments, timeout, std::nullopt);
        return {0, ""};
    } catch (const SubprocessError& error) {
        return {error.status(), error.output()};
    }
}

std::shared_ptr<Process> startSoloexec(const std::vector<std::string>& arguments) {
    return Process::launch({soloexec, arguments});
}

struct StatusCase {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    const char* output;
};

class SoloexecStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(SoloexecStatus, EndsAsTheProgramOrWithItsOwnFailure) {
    const auto& c = GetParam();
    const auto result = runSoloexec(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.output, c.output) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoloexecStatus,
    testing::Values(
        StatusCase{"no program", {}, 64, "usage: soloexec <program> [arguments…]"},
        StatusCase{"a missing program",
                   {"/nonexistent/program"},
                   127,
                   "soloexec: /nonexistent/program: No such file or directory"},
        StatusCase{"PATH is not searched", {"sh", "-c", "exit 0"}, 127, "soloexec: sh: No such file or directory"},
        StatusCase{"the arguments and the exit code pass", {"/bin/sh", "-c", "echo $0 $1; exit 3", "x", "y"}, 3, "x y"},
        StatusCase{"the program's signal ends soloexec", {"/bin/sh", "-c", "kill -9 $$"}, 9, "ended by SIGKILL"},
        StatusCase{"a clean exit", {"/bin/true"}, 0, ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Soloexec, TheProgramLeadsANewGroupWhileSoloexecStaysInItsParents) {
    TempDir folder;
    auto launcher = startSoloexec({"/bin/sh", "-c", "echo $$ > " + (folder / "pid").string() + "; exec sleep 600"});
    const auto program = test::readPid(folder / "pid");
    ASSERT_TRUE(program);
    EXPECT_EQ(getpgid(*program), *program);
    EXPECT_EQ(getpgid(launcher->pid()), getpgrp());
    launcher->terminate();
    EXPECT_EQ(launcher->waitUntilExit().status, SIGTERM);  // the program died by it, and soloexec the same way
}

TEST(Soloexec, SigtermReachesTheWholeGroupFollowedBySigcont) {
    TempDir folder;
    const auto log = (folder / "log").string();
    // The program ends once it has seen both signals, in whichever order its shell handles them.
    const std::string program =
        "trap 't=1; echo program-term >> " + log + "' TERM; trap 'c=1; echo program-cont >> " + log +
        "' CONT; "
        "(trap 'echo worker-term >> " +
        log + "; exit 0' TERM; echo $$ > " + (folder / "worker").string() +
        "; while :; do sleep 0.02; done) & "
        "echo $$ > " +
        (folder / "program").string() + "; while [ -z \"$t\" ] || [ -z \"$c\" ]; do sleep 0.02; done; exit 0";
    auto launcher = startSoloexec({"/bin/sh", "-c", program});
    ASSERT_TRUE(test::readPid(folder / "program"));
    ASSERT_TRUE(test::readPid(folder / "worker"));
    launcher->terminate();
    const auto end = launcher->waitUntilExit();
    EXPECT_EQ(end.reason, Process::Reason::exit);
    EXPECT_EQ(end.status, 0);
    ASSERT_TRUE(test::waitFor([&] { return test::readFile(log).find("worker-term") != std::string::npos; }));
    const auto text = test::readFile(log);
    EXPECT_NE(text.find("program-term"), std::string::npos) << text;
    EXPECT_NE(text.find("program-cont"), std::string::npos) << text;
}

// Kills a process group when it goes out of scope.
struct GroupKill {
    pid_t group;
    ~GroupKill() { kill(-group, SIGKILL); }
};

struct Forwarded {
    int number;
    const char* name;
};

class SoloexecForwarding : public testing::TestWithParam<Forwarded> {};

TEST_P(SoloexecForwarding, PassesTheSignalOnFollowedBySigcont) {
    TempDir folder;
    const auto log = (folder / "log").string();
    const std::string name = GetParam().name;
    // The program ends with 0 once it has seen both signals.
    const std::string program = "trap 's=1; echo " + name + " >> " + log + "' " + name + "; trap 'c=1; echo CONT >> " +
                                log + "' CONT; echo $$ > " + (folder / "pid").string() +
                                "; while [ -z \"$s\" ] || [ -z \"$c\" ]; do sleep 0.02; done; exit 0";
    auto launcher = startSoloexec({"/bin/sh", "-c", program});
    const auto group = test::readPid(folder / "pid");
    ASSERT_TRUE(group);
    const GroupKill cleanUp{*group};  // the program ends with the test even when nothing was passed on
    launcher->signal(GetParam().number);
    const auto end = launcher->waitUntilExit();
    EXPECT_EQ(end.reason, Process::Reason::exit);
    EXPECT_EQ(end.status, 0);
    const auto text = test::readFile(log);
    EXPECT_NE(text.find(name + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CONT\n"), std::string::npos) << text;
}

// SIGTERM: SigtermReachesTheWholeGroupFollowedBySigcont.
INSTANTIATE_TEST_SUITE_P(Signals, SoloexecForwarding,
                         testing::Values(Forwarded{SIGINT, "INT"}, Forwarded{SIGHUP, "HUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Soloexec, AProgramIgnoringSigtermIsKilledFiveSecondsAfterTheFirstOne) {
    TempDir folder;
    auto launcher =
        startSoloexec({"/bin/sh", "-c", "trap '' TERM; echo $$ > " + (folder / "pid").string() + "; exec sleep 600"});
    ASSERT_TRUE(test::readPid(folder / "pid"));
    const auto first = std::chrono::steady_clock::now();
    launcher->terminate();
    // Late in the five seconds, so that a restart would end it nine seconds after the first, far past the bound.
    std::this_thread::sleep_for(4s);
    launcher->terminate();  // must not restart the five seconds
    const auto end = launcher->waitUntilExit();
    const auto took = std::chrono::steady_clock::now() - first;
    EXPECT_EQ(end.reason, Process::Reason::uncaughtSignal);
    EXPECT_EQ(end.status, SIGKILL);
    EXPECT_GE(took, 4900ms);
    EXPECT_LT(took, 8500ms);
}

// A program that reports a SIGTERM in `folder`/term and says it is ready in `folder`/ready.
std::string reportingProgram(const TempDir& folder) {
    return "trap 'echo term > " + (folder / "term").string() + "; exit 0' TERM; echo $$ > " +
           (folder / "ready").string() + "; while :; do sleep 0.02; done; exit 0";
}

TEST(Soloexec, WhenItsParentEndsTheProgramIsTold) {
    TempDir folder;
    auto parent = Process::launch(
        {"/bin/sh", {"-c", "\"$0\" /bin/sh -c \"$1\" & wait", soloexec.string(), reportingProgram(folder)}});
    ASSERT_TRUE(test::readPid(folder / "ready"));
    parent->signal(SIGKILL);
    EXPECT_TRUE(test::waitFor([&] { return test::readFile(folder / "term") == "term\n"; }));
}

// The bits of one "Sig...:" line of /proc/<pid>/status.
unsigned long long signalBits(const std::string& status, const std::string& name) {
    const auto at = status.find(name + ":");
    if (at == std::string::npos) return 0;
    return std::stoull(status.substr(at + name.size() + 1), nullptr, 16);
}

unsigned long long bit(int signal) { return 1ULL << (signal - 1); }

TEST(Soloexec, AnAppThatDiedBeforeItStartedUnderASubreaperMeansTheProgramNeverStarts) {
    TempDir folder;
    // The "app" leaves a shell behind that waits until the app is gone, then starts soloexec naming the app, as
    // the app does. soloexec's parent is then the subreaper, which lives on.
    const std::string app =
        "app=$$; (while kill -0 $app 2>/dev/null; do sleep 0.01; done; "
        "TOLVEX_SOLOEXEC_PARENT=$app exec \"$0\" /bin/sh -c 'echo started > \"$0\"' \"$1\" 2> \"$2\") &";
    const auto subreaper = platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_subreaper";
    test::ChildProcess session(subreaper, {"/bin/sh", "-c", app, soloexec.string(), (folder / "started").string(),
                                           (folder / "error").string()});
    EXPECT_EQ(session.wait(), 0);  // every process below it has ended
    EXPECT_FALSE(std::filesystem::exists(folder / "started"));
    EXPECT_NE(test::readFile(folder / "error").find("soloexec: the process that started it ("), std::string::npos)
        << test::readFile(folder / "error");
}

TEST(Soloexec, StartedByTheAppItIsToldTheAppsIdWhichTheProgramNeverSees) {
    TempDir folder;
    const auto env = (folder / "env").string();
    test::StartedProcess launcher(Subprocess::spawn(
        soloexec, {"/bin/sh", "-c", "env > " + env + ".tmp; mv " + env + ".tmp " + env + "; exec sleep 600"},
        Subprocess::Environment{{"KEPT", "1"}}));
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(env); }));
    const auto told = test::readFile("/proc/" + std::to_string(launcher->pid()) + "/environ");
    EXPECT_EQ(told, std::string("KEPT=1\0TOLVEX_SOLOEXEC_PARENT=", 30) + std::to_string(getpid()) + '\0');
    const auto seen = test::readFile(env);
    EXPECT_NE(seen.find("KEPT=1\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("TOLVEX_SOLOEXEC_PARENT"), std::string::npos) << seen;
}

// soloexec keeps no copy of the program's standard input and output: when the program lets go of them, its writer
// sees a broken pipe and its reader the end of the stream while both processes still run.
TEST(Soloexec, AProgramThatClosesItsStreamsLeavesNoneOpenBehindIt) {
    Process::Pipes pipes;
    test::StartedProcess launcher(Subprocess::launch({.executable = soloexec,
                                                      .arguments = {"/bin/sh", "-c", "exec 0<&- 1>&-; exec sleep 600"},
                                                      .input = Process::Stream::pipe,
                                                      .output = Process::Stream::pipe},
                                                     pipes));
    char byte;
    EXPECT_TRUE(test::waitFor([&] { return ::read(pipes.output.get(), &byte, 1) == 0; }));
    EXPECT_EQ(platform::writeWhole(pipes.input.get(), "hello\n"), std::errc::broken_pipe);
    EXPECT_TRUE(launcher->isRunning());
}

TEST(Soloexec, AnInheritedIgnoredSigchldLosesNoExitCode) {
    TempDir folder;
    // soloexec inherits the ignored SIGCHLD; the program records its own signal state and exits with 3. The test
    // takes SIGCHLD back at once, long before soloexec can end.
    const auto previous = signal(SIGCHLD, SIG_IGN);
    test::ChildProcess launcher(
        soloexec, {"/bin/sh", "-c", "cat /proc/self/status > \"$0\"; sleep 0.2; exit 3", (folder / "status").string()},
        {.environment = {}, .output = folder / "output"});
    signal(SIGCHLD, previous);
    EXPECT_EQ(launcher.wait(), 3) << test::readFile(folder / "output");
    const auto status = test::readFile(folder / "status");
    EXPECT_FALSE(signalBits(status, "SigIgn") & bit(SIGCHLD)) << status;
}

TEST(Soloexec, TheProgramStartsWithSoloexecsMaskAndDefaultTerminationSignals) {
    TempDir folder;
    sigset_t usr1, previous;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &previous);  // inherited by soloexec through the shell
    test::ChildProcess shell("/bin/sh",
                             {"-c", "trap '' TERM INT HUP; exec \"$0\" /bin/cat /proc/self/status", soloexec.string()},
                             {.environment = {}, .output = folder / "status"});
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_EQ(shell.wait(), 0);
    const auto status = test::readFile(folder / "status");
    const auto blocked = signalBits(status, "SigBlk");
    const auto ignored = signalBits(status, "SigIgn");
    EXPECT_TRUE(blocked & bit(SIGUSR1)) << status;
    EXPECT_FALSE(blocked & (bit(SIGTERM) | bit(SIGINT) | bit(SIGHUP) | bit(SIGALRM))) << status;
    EXPECT_FALSE(ignored & (bit(SIGTERM) | bit(SIGINT) | bit(SIGHUP))) << status;
}

}  // namespace
}  // namespace tolvex
