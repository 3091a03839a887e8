/*
 * Runs real programs through Subprocess and checks what the caller gets back: status, output, time
 * limits, cancellation, and the environment, descriptors and signals the child starts with. run,
 * output and outputData block until the child is done and throw SubprocessError when it fails;
 * spawn hands back a running child that the test must end itself. Where a test has to act in the
 * middle of a child's life, the blocking call runs in a Task and the script writes its process id
 * to a file, which tells the test how far the script has come.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "Net/HTTP.hpp"
#include "Platform/ProcessTable.hpp"
#include "Platform/UniqueFd.hpp"
#include "Processes/Subprocess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/ScriptedHttpServer.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

const std::filesystem::path shellProgram = "/bin/sh";
// Far more than the scripts need, so a run given this limit ends by what its child does and not by
// the clock.
constexpr Subprocess::Seconds longTimeout{60};

std::vector<std::string> script(const std::string& text) { return {"-c", text}; }

// Runs `work` and answers the SubprocessError it throws (a failure when it throws nothing or something else).
template <class Work>
std::optional<SubprocessError> subprocessError(Work&& work) {
    try {
        work();
    } catch (const SubprocessError& error) {
        return error;
    }
    // This does not end the test. The caller's ASSERT_TRUE on the empty answer does, before
    // anything dereferences it.
    ADD_FAILURE() << "no SubprocessError";
    return std::nullopt;
}

// The status is the exit code, or the signal's number when a signal ended the child.
struct FailureCase {
    const char* what;
    const char* script;
    int status;
    const char* description;
};

class RunFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(RunFailure, ReportsTheStatusAndTheChildsLastWords) {
    const auto& c = GetParam();
    auto error = subprocessError([&] { Subprocess::run(shellProgram, script(c.script), longTimeout, std::nullopt); });
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->status(), c.status) << c.what;
    EXPECT_EQ(error->description(), c.description) << c.what;
}

// The description holds the last three lines joined by spaces: a, b, c, d becomes "b c d". Without
// output it names the exit code instead, and for a signal the signal's name comes first, with the
// output below it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFailure,
    testing::Values(FailureCase{"exit 2 after four lines", "printf 'a\\nb\\nc\\nd\\n'; exit 2", 2, "b c d"},
                    FailureCase{"standard error shares the pipe", "echo out; echo err >&2; exit 3", 3, "out err"},
                    FailureCase{"a silent failure", "exit 1", 1, "exit 1"},
                    FailureCase{"killed", "kill -9 $$", 9, "ended by SIGKILL"},
                    FailureCase{"killed after a word", "echo last words; kill -9 $$", 9,
                                "ended by SIGKILL\nlast words"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Subprocess, RunSucceedsOnExitZero) {
    EXPECT_NO_THROW(Subprocess::run(shellProgram, script("echo fine"), longTimeout, std::nullopt));
}

TEST(Subprocess, TimeoutTerminatesTheChildAndSaysSoWithTheTail) {
    ManualClock clock;
    TempDir folder;
    // run blocks until the manual clock reaches its limit, and only this thread moves that clock,
    // so the call needs a task of its own.
    auto run = Task<void>::spawn([&] {
        // The id is written after the first output line, so once it can be read that line is
        // already in the pipe. exec turns the shell into sleep under the same id; a separate sleep
        // would outlive the terminated shell and keep the pipe open.
        Subprocess::run(shellProgram,
                        script("echo warming up; echo $$ > " + (folder / "ready").string() + "; exec sleep 60"),
                        Subprocess::Seconds(1.5), std::nullopt, {}, clock);
    });
    ASSERT_TRUE(test::readPid(folder / "ready"));
    // The timeout has to be asleep on the clock before the advance. Were it to start afterwards,
    // its 1.5 s would count from the later time and not come due.
    clock.waitForSleepers(1);
    clock.advance(1500ms);
    auto error = subprocessError([&] { run.get(); });
    ASSERT_TRUE(error);
    // -1 marks an end that the call itself brought about, as no exit code of the child would
    // describe it.
    EXPECT_EQ(error->status(), -1);
    // The limit is shown in whole seconds, cut off: 1.5 becomes 1.
    EXPECT_EQ(error->output(), "timed out after 1 s\nwarming up");
}

TEST(Subprocess, ATimeoutRacingTheExitCompletesOnceEitherWay) {
    std::vector<Task<void>> runs;
    // A limit of zero is due at once, while /bin/true exits almost at once, so either may come
    // first.
    for (int i = 0; i < 20; ++i)
        runs.push_back(
            Task<void>::spawn([] { Subprocess::run("/bin/true", {}, Subprocess::Seconds(0), std::nullopt); }));
    // Both a plain return and the timeout error are accepted. A run that completed with neither
    // would hang here or throw something else, and one that completed twice could disturb the
    // rest.
    for (auto& run : runs) {
        try {
            run.get();
        } catch (const SubprocessError& error) {
            EXPECT_EQ(error.description(), "timed out after 0 s");
        }
    }
}

TEST(Subprocess, OutputDataAcceptsExactlyTheLimit) {
    // The last argument is the cap in bytes: ten bytes pass, and the eleventh turns the whole
    // result into an error.
    EXPECT_EQ(
        Subprocess::outputData(shellProgram, script("printf 0123456789"), longTimeout, std::nullopt, std::nullopt, 10),
        "0123456789");
    auto error = subprocessError([] {
        Subprocess::outputData(shellProgram, script("printf 0123456789X"), longTimeout, std::nullopt, std::nullopt, 10);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), -1);
    EXPECT_EQ(error->output(), "more than 10 bytes of output");
}

TEST(Subprocess, OverflowTerminatesAChildThatWouldWriteForever) {
    // yes does not end by itself, so an answer that names the cap and not the time limit shows
    // that the overflow stopped it.
    auto error = subprocessError(
        [] { Subprocess::outputData("/usr/bin/yes", {}, longTimeout, std::nullopt, std::nullopt, 1000); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->output(), "more than 1000 bytes of output");
}

// output() is what reads the helpers' text answers (the speech detector's segments, a transcript): a helper that
// writes without end is stopped at the cap instead of filling the app's memory.
TEST(Subprocess, OutputStopsAChildThatWritesWithoutEndAtItsCap) {
    // No cap is passed here, so the fixed outputLimit applies.
    auto error =
        subprocessError([] { Subprocess::output("/usr/bin/yes", {}, longTimeout, std::nullopt, std::nullopt); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->output(), "more than " + std::to_string(Subprocess::outputLimit) + " bytes of output");
}

TEST(Subprocess, OutputDataFailureCarriesTheTailOfStandardErrorOnly) {
    // Unlike run, where both streams share one pipe, outputData keeps them apart: "result" belongs
    // to the data and does not show up in the error.
    auto error = subprocessError([] {
        Subprocess::outputData(shellProgram, script("echo result; echo broken >&2; exit 4"), longTimeout, std::nullopt,
                               std::nullopt, 100);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 4);
    EXPECT_EQ(error->output(), "broken");
}

TEST(Subprocess, OutputReplacesInvalidUtf8) {
    // Octal 377 is the byte 0xFF, which cannot occur in UTF-8. It becomes U+FFFD, the three bytes
    // EF BF BD, and the valid rest is kept.
    EXPECT_EQ(Subprocess::output(shellProgram, script("printf '\\377ok'"), longTimeout, std::nullopt, std::nullopt),
              "\xEF\xBF\xBDok");
}

TEST(Subprocess, InputReachesTheChildAndIsClosed) {
    // 1 MiB is more than a pipe holds by default, so input has to be written while output is being
    // read. Writing everything first would block for good: cat stops reading once its own output
    // pipe is full.
    std::string big(1 << 20, 'x');
    // The pattern repeats every 26 bytes, which does not divide a power of two, so a lost or
    // swapped block changes the text.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    // cat ends only at the end of its input, so getting an answer shows that the pipe was closed
    // after the last byte.
    EXPECT_EQ(Subprocess::output("/bin/cat", {}, longTimeout, std::nullopt, std::string("hello")), "hello");
    EXPECT_EQ(Subprocess::outputData("/bin/cat", {}, longTimeout, std::nullopt, big, 2 << 20), big);
}

TEST(Subprocess, AChildThatExitsWithoutReadingItsInputDoesNotDisturbTheRun) {
    // The write fails with EPIPE; SIGPIPE must not end the app.
    const std::string big(4 << 20, 'x');
    // 4 MiB do not fit into the pipe at once, so part of the input is still unwritten when the
    // child ends.
    EXPECT_EQ(Subprocess::outputData("/bin/true", {}, longTimeout, std::nullopt, big, 100), "");
}

TEST(Subprocess, EnvironmentIsInheritedOrExactlyTheOneGiven) {
    test::ScopedEnv mark("TOLVEX_TEST_MARK", "inherited");
    EXPECT_EQ(Subprocess::output(shellProgram, script("printf %s \"$TOLVEX_TEST_MARK\""), longTimeout, std::nullopt,
                                 std::nullopt),
              "inherited");
    // An empty environment is not the same as none given: nullopt inherits the app's variables, an
    // empty map leaves the child without any.
    EXPECT_EQ(Subprocess::output("/usr/bin/env", {}, longTimeout, Subprocess::Environment{}, std::nullopt), "");
    EXPECT_EQ(
        Subprocess::output("/usr/bin/env", {}, longTimeout, Subprocess::Environment{{"ONLY", "this"}}, std::nullopt),
        "ONLY=this\n");
}

TEST(Subprocess, AMissingProgramFailsWithTheLaunchError) {
    try {
        // The launch itself fails, so the caller gets the system's error code and not a
        // SubprocessError, which reports on a child that ran.
        Subprocess::run("/nonexistent/program", {}, longTimeout, std::nullopt);
        FAIL() << "no launch error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
    EXPECT_THROW(Subprocess::spawn("/nonexistent/program", {}, std::nullopt), std::system_error);
}

TEST(Subprocess, ThroughSoloexecAMissingProgramIsStatus127WithItsLine) {
    // Here the launch succeeds, because soloexec exists. The missing program shows only when
    // soloexec tries to start it, so it arrives as an exit status and a line of output instead of
    // a std::system_error.
    const auto command = Subprocess::disclaimed("/nonexistent/program", {});
    ASSERT_EQ(command.executable.filename(), "soloexec");
    auto error =
        subprocessError([&] { Subprocess::run(command.executable, command.arguments, longTimeout, std::nullopt); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 127);
    EXPECT_EQ(error->output(), "soloexec: /nonexistent/program: No such file or directory");
}

TEST(Subprocess, ThroughSoloexecTheProgramsResultComesThrough) {
    // The exit code and the output are the shell's own; soloexec adds nothing to either.
    const auto command = Subprocess::disclaimed(shellProgram, script("echo through; exit 6"));
    auto error =
        subprocessError([&] { Subprocess::run(command.executable, command.arguments, longTimeout, std::nullopt); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 6);
    EXPECT_EQ(error->output(), "through");
}

TEST(Subprocess, CancelledBeforeTheLaunchNothingStarts) {
    // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    std::stop_source stop;
#pragma GCC diagnostic pop
    stop.request_stop();
    // Were it launched, the missing program would fail with a launch error instead.
    EXPECT_THROW(Subprocess::run("/nonexistent/program", {}, longTimeout, std::nullopt, stop.get_token()),
                 CancellationError);
}

TEST(Subprocess, CancelledAfterTheLaunchTheChildGetsSigtermAndTheCallWaitsForItsEnd) {
    TempDir folder;
    const auto ready = folder / "ready";
    const auto marker = folder / "marker";
    auto run = Task<void>::spawn([&](std::stop_token stop) {
        // The trap is set before the id is written, so a SIGTERM sent after the id was read finds
        // it in place. The loop consists of builtins because a shell runs a trap only between
        // commands: during a foreground sleep it would wait for the sleep to end.
        Subprocess::run(shellProgram,
                        script("trap 'echo term > " + marker.string() + "; exit 5' TERM; echo $$ > " + ready.string() +
                               "; while :; do :; done"),
                        longTimeout, std::nullopt, stop);
    });
    const auto child = test::readPid(ready);
    ASSERT_TRUE(child);
    run.cancel();
    // The child exits with 5 from its trap, yet the caller sees the cancellation and not a failure
    // with status 5.
    EXPECT_THROW(run.get(), CancellationError);
    EXPECT_EQ(test::readFile(marker), "term\n");  // the trap ran before the call returned
    EXPECT_TRUE(test::processGone(*child));
}

TEST(Subprocess, AGrandchildHoldingTheOutputPipeDelaysTheResultOnlyByTheDrain) {
    TempDir folder;
    const auto started = std::chrono::steady_clock::now();
    // The sleep in the background inherits the output pipe, so the pipe does not reach its end
    // when the shell exits. run waits drainLimit for the rest and then returns with what it has.
    Subprocess::run(shellProgram, script("sleep 30 & echo $! > " + (folder / "grandchild").string() + "; echo done"),
                    longTimeout, std::nullopt);
    const auto took = std::chrono::steady_clock::now() - started;
    // The lower bound shows that the drain was waited for, the upper one that the 30 s of the
    // sleep were not.
    EXPECT_GE(took, Subprocess::drainLimit);
    EXPECT_LT(took, 20s);
    // The run has left the sleep alone, so the test ends it.
    if (auto grandchild = test::readPid(folder / "grandchild")) kill(*grandchild, SIGKILL);
}

TEST(Subprocess, AFinishedChildIsReapedAtOnce) {
    TempDir folder;
    Subprocess::run(shellProgram, script("echo $$ > " + (folder / "pid").string()), longTimeout, std::nullopt);
    const auto pid = test::readPid(folder / "pid");
    ASSERT_TRUE(pid);
    EXPECT_FALSE(platform::ProcessTable::stat(*pid));  // not even a zombie

    auto server = Subprocess::spawn("/bin/sleep", {"60"}, std::nullopt);
    ASSERT_TRUE(server->isRunning());
    // spawn has no time limit, so without this signal the wait below would last the full 60 s.
    server->signal(SIGKILL);
    const auto termination = server->waitUntilExit();
    EXPECT_EQ(termination.reason, platform::Process::Reason::uncaughtSignal);
    EXPECT_EQ(termination.status, SIGKILL);
    EXPECT_FALSE(server->isRunning());
    EXPECT_FALSE(platform::ProcessTable::stat(server->pid()));
}

// The entries of /proc/<pid>/fd, each with what it points at.
std::map<std::string, std::string> descriptors(pid_t pid) {
    std::map<std::string, std::string> result;
    // Listing throws when the process is gone, so callers look only at a child they have not ended
    // yet.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        // A descriptor may be closed between the listing and the reading of its link. It then
        // stays in the result with an empty target.
        std::error_code ignored;
        result[entry.path().filename().string()] = std::filesystem::read_symlink(entry.path(), ignored).string();
    }
    return result;
}

// The classic signals (1 to 31) of one "Sig...:" line of /proc/<pid>/status. The C library keeps its own
// real-time signals ignored in every child.
unsigned long long signalBits(pid_t pid, const std::string& name) {
    const auto status = test::readFile("/proc/" + std::to_string(pid) + "/status");
    const auto at = status.find("\n" + name + ":");
    // The match starts at the newline, so adding 2 to the name's length skips that newline and the
    // colon. The mask keeps bits 0 to 30, where signal n is bit n - 1: SIGTERM, 15, is bit 14. A
    // missing line answers all ones, so a check for zero fails instead of passing by accident.
    return at == std::string::npos ? ~0ULL : std::stoull(status.substr(at + name.size() + 2), nullptr, 16) & 0x7fffffff;
}

// While it lives, the app ignores what a desktop app may ignore and blocks a few signals on this thread.
class UnusualSignals {
public:
    UnusualSignals() {
        // The handler that was set before is kept for the destructor.
        for (int number : ignored) previous_.emplace_back(number, signal(number, SIG_IGN));
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int number : {SIGTERM, SIGUSR2}) sigaddset(&blocked, number);
        // The mask belongs to this thread alone, but threads and children it creates start with a
        // copy, and exec keeps it.
        pthread_sigmask(SIG_BLOCK, &blocked, &mask_);
    }
    ~UnusualSignals() {
        // This must run on the thread that ran the constructor, since it sets only the caller's
        // mask.
        pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
        for (const auto& [number, handler] : previous_) signal(number, handler);
    }
    UnusualSignals(const UnusualSignals&) = delete;
    UnusualSignals& operator=(const UnusualSignals&) = delete;

private:
    // Ignoring is process-wide and survives an exec, whereas handlers are reset by it. A launch
    // that did not restore the defaults would pass these on to the child.
    static constexpr int ignored[] = {SIGPIPE, SIGCHLD, SIGINT, SIGHUP, SIGQUIT, SIGUSR1};
    std::vector<std::pair<int, sighandler_t>> previous_;
    sigset_t mask_;
};

struct LaunchWay {
    // Also becomes the name of the test instance, so it must be unique and fit for an identifier.
    const char* what;
    // Runs `arguments` of the shellProgram as this way does, until the child ends.
    std::function<void(const std::vector<std::string>& arguments)> run;
};

class ChildStart : public testing::TestWithParam<LaunchWay> {};

TEST_P(ChildStart, HoldsOnlyItsStandardStreamsWithDefaultSignals) {
    TempDir folder;
    test::ScriptedHttpServer server;
    server.on("GET", "/kept", test::ScriptedHttpServer::reply(200, "kept"));
    const auto session = HTTP::shared().freshSession();
    ASSERT_EQ(session->data({.url = server.url("/kept")}, {}).body, "kept");  // its connection stays open
    // Neither this file nor the socket below is marked close-on-exec, so they stay out of the
    // child only if the launch itself keeps them out.
    const platform::UniqueFd file(open((folder / "open").c_str(), O_WRONLY | O_CREAT, 0600));
    const platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_TRUE(file && socket);

    std::optional<pid_t> pid;
    {
        // In place before the task starts, so the child is launched while the signals are ignored.
        // It lasts until the child has been waited for.
        UnusualSignals unusual;
        // Each way blocks until the child ends, and this thread has to inspect the child and then
        // kill it.
        auto child = Task<void>::spawn(
            [&] { GetParam().run(script("echo $$ > " + (folder / "pid").string() + "; exec sleep 600")); });
        pid = test::readPid(folder / "pid");
        if (pid) {
            // What sleep opens while it starts (the loader's libraries, the locale's files) is closed again once it
            // sleeps; inherited descriptors stay. Before the exec the shellProgram itself holds only the three.
            test::waitFor([&] {
                const auto stat = platform::ProcessTable::stat(*pid);
                return test::readFile("/proc/" + std::to_string(*pid) + "/comm") == "sleep\n" && stat &&
                       stat->state == 'S' && descriptors(*pid).size() == 3;
            });
            // The wait above may run out without a word; this expectation then fails and prints
            // the descriptors that were left.
            EXPECT_EQ(descriptors(*pid).size(), 3u) << testing::PrintToString(descriptors(*pid));
            EXPECT_EQ(signalBits(*pid, "SigIgn"), 0u);
            EXPECT_EQ(signalBits(*pid, "SigBlk"), 0u);
            // Ends the 600 s sleep, which lets the task return.
            kill(*pid, SIGKILL);
        } else {
            Subprocess::terminateAll();  // so that the wait below ends
        }
        child.get();
    }
    // Asserted only here, because a fatal assertion inside the block would leave before the child
    // was ended and waited for.
    ASSERT_TRUE(pid);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ChildStart,
    testing::Values(LaunchWay{"run",
                              [](const auto& arguments) {
                                  // The test kills the child, which counts as a failed run, so the
                                  // throw is expected.
                                  EXPECT_THROW(Subprocess::run(shellProgram, arguments, longTimeout, std::nullopt),
                                               SubprocessError);
                              }},
                    LaunchWay{"output",
                              [](const auto& arguments) {
                                  EXPECT_THROW(Subprocess::output(shellProgram, arguments, longTimeout, std::nullopt,
                                                                  std::nullopt),
                                               SubprocessError);
                              }},
                    LaunchWay{"spawn",
                              [](const auto& arguments) {
                                  // Here the kill is merely the result of waitUntilExit, so
                                  // nothing throws. The temporary handle lives until that call
                                  // returns.
                                  Subprocess::spawn(shellProgram, arguments, std::nullopt)->waitUntilExit();
                              }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Subprocess, ASpawnedServerHasNullStreams) {
    // A spawned child has no pipes to the app: nothing reads its output, and reading its input
    // gives end of file at once.
    const std::map<std::string, std::string> nulls{{"0", "/dev/null"}, {"1", "/dev/null"}, {"2", "/dev/null"}};
    auto server = Subprocess::spawn("/bin/sleep", {"600"}, std::nullopt);
    // Once sleep runs and has closed its locale files: the descriptors stay as they are. Before the exec, and
    // between it and the locale files, the child may show the three alone for a moment.
    const auto settled = [&] {
        std::error_code ignored;
        const auto program = std::filesystem::read_symlink("/proc/" + std::to_string(server->pid()) + "/exe", ignored);
        if (program.filename() != "sleep" || descriptors(server->pid()) != nulls) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return descriptors(server->pid()) == nulls;
    };
    test::waitFor(settled);
    // Read before the kill, because the entries in /proc go away with the process. The comparison
    // waits until the child has been ended.
    const auto held = descriptors(server->pid());
    server->signal(SIGKILL);
    server->waitUntilExit();
    EXPECT_EQ(held, nulls);
}

TEST(Subprocess, TerminateAllKillsWhatIgnoresSigtermWithItsDescendantsAndSparesTheRest) {
    TempDir folder;
    // An ignored signal stays ignored in the programs a shell starts, so neither the shell nor its
    // sleep ends on SIGTERM. The trap comes before the id, so it is in place once the id can be
    // read.
    auto stubborn = Subprocess::spawn(
        shellProgram, script("trap '' TERM; sleep 600 & echo $! > " + (folder / "grandchild").string() + "; wait"),
        std::nullopt);
    auto polite = Subprocess::spawn("/bin/sleep", {"600"}, std::nullopt);
    const auto grandchild = test::readPid(folder / "grandchild");
    ASSERT_TRUE(grandchild);

    const auto started = std::chrono::steady_clock::now();
    Subprocess::terminateAll();
    // The stubborn shell uses up the whole grace period before it is killed, so the call cannot
    // return sooner.
    EXPECT_GE(std::chrono::steady_clock::now() - started, Subprocess::terminateGrace);

    const auto polite_end = polite->waitUntilExit();
    EXPECT_EQ(polite_end.status, SIGTERM);  // ended on SIGTERM, never killed
    const auto stubborn_end = stubborn->waitUntilExit();
    EXPECT_EQ(stubborn_end.reason, platform::Process::Reason::uncaughtSignal);
    EXPECT_EQ(stubborn_end.status, SIGKILL);
    // The grandchild is not this process's own child, so it cannot be waited for directly, and it
    // may take a moment to disappear after the call.
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(*grandchild); }));
}

}  // namespace
}  // namespace tolvex
