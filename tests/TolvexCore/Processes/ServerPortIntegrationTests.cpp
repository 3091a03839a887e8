#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/SerialQueue.hpp"
#include "Platform/ProcessTable.hpp"
#include "Platform/UniqueFd.hpp"
#include "Processes/PortListeners.hpp"
#include "Processes/ProcessStamp.hpp"
#include "Processes/ProcessUsageMonitor.hpp"
#include "Processes/ServerEnd.hpp"
#include "Processes/ServerPort.hpp"
#include "Processes/ServingCheck.hpp"
#include "Processes/Subprocess.hpp"
#include "support/FreePort.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using platform::Process;
using ServerPort::Wait;
using test::TempDir;

const std::filesystem::path shell = "/bin/sh";

using Started = test::StartedProcess;

Started listener(int port, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"--port", std::to_string(port)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return Started(Subprocess::spawn(test::listenerProgram(), arguments, std::nullopt));
}

Started throughSoloexec(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    const auto command = Subprocess::disclaimed(program, arguments);
    EXPECT_EQ(command.executable.filename(), "soloexec");
    return Started(Subprocess::spawn(command.executable, command.arguments, std::nullopt));
}

Started sleeper() { return Started(Subprocess::spawn("/bin/sleep", {"600"}, std::nullopt)); }

// A listener of the test process itself: "another program" as far as the child is concerned.
platform::UniqueFd listenHere(int port) {
    platform::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd.get(), 4), 0);
    return fd;
}

Clock::Instant in(Clock::Duration duration) { return Clock::real().now() + duration; }

TEST(ServerPort, AListenerThatAppearsLaterIsOwn) {
    const int port = test::freeLocalPort();
    auto server = listener(port, {"--delay-ms", "300"});
    EXPECT_EQ(ServerPort::awaitListener(port, *server, in(20s)), Wait::own);
    EXPECT_TRUE(PortListeners::listens(server->pid(), port));
}

TEST(ServerPort, AListenerStartedThroughSoloexecIsOwn) {
    const int port = test::freeLocalPort();
    auto server = throughSoloexec(test::listenerProgram(), {"--port", std::to_string(port), "--delay-ms", "100"});
    EXPECT_EQ(ServerPort::awaitListener(port, *server, in(20s)), Wait::own);
    EXPECT_FALSE(PortListeners::listens(server->pid(), port));  // the listener is soloexec's child
}

TEST(ServerPort, AnIpv6OnlyListenerCounts) {
    const int port = test::freeLocalPort();
    auto server = listener(port, {"--ipv6-only"});
    EXPECT_EQ(ServerPort::awaitListener(port, *server, in(20s)), Wait::own);
}

TEST(ServerPort, APortAnotherProgramListensOnIsTakenInTheFirstRound) {
    const int port = test::freeLocalPort();
    const auto here = listenHere(port);
    auto child = sleeper();
    EXPECT_EQ(ServerPort::awaitListener(port, *child, in(-1s)), Wait::taken);
    EXPECT_EQ(ServerPort::owner(port, child->pid()), Wait::taken);
    EXPECT_EQ(PortListeners::listeners(port).pids, std::vector<pid_t>{getpid()});
}

// While it lives, this thread looks at /proc as an ordinary user, who may not read the descriptors of a process
// that is not its own (root would see through everything).
class OrdinaryUser {
public:
    OrdinaryUser() : previous_(setfsuid(nobody)) {}
    ~OrdinaryUser() { setfsuid(previous_); }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    static constexpr uid_t nobody = 65534;
    const int previous_;
};

TEST(ServerPort, APortHeldByAProcessWhoseDescriptorsCannotBeReadIsTaken) {
    TempDir folder;
    const int port = test::freeLocalPort();
    auto outsider = listener(port, {"--unreadable", "--ready", (folder / "ready").string()});
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(folder / "ready"); }));
    auto child = sleeper();
    OrdinaryUser user;
    ASSERT_FALSE(PortListeners::listens(outsider->pid(), port));  // the outsider really is hidden
    EXPECT_EQ(ServerPort::owner(port, child->pid()), Wait::taken);
    EXPECT_EQ(ServerPort::awaitListener(port, *child, in(-1s)), Wait::taken);
}

TEST(ServerPort, AChildThatEndedIsExitedOrTakenByWhoHoldsThePort) {
    const int port = test::freeLocalPort();
    auto child = Started(Subprocess::spawn("/bin/true", {}, std::nullopt));
    child->waitUntilExit();
    EXPECT_EQ(ServerPort::awaitListener(port, *child, in(20s)), Wait::exited);
    const auto here = listenHere(port);
    EXPECT_TRUE(PortListeners::isHeld(port));
    EXPECT_EQ(ServerPort::awaitListener(port, *child, in(20s)), Wait::taken);
}

TEST(ServerPort, NothingListeningBeforeTheDeadlineIsTimeout) {
    const int port = test::freeLocalPort();
    auto child = sleeper();
    const auto deadline = in(300ms);
    EXPECT_EQ(ServerPort::awaitListener(port, *child, deadline), Wait::timeout);
    EXPECT_GT(Clock::real().now(), deadline);
    EXPECT_FALSE(ServerPort::owner(port, child->pid()));
    EXPECT_FALSE(PortListeners::isHeld(port));
}

TEST(ServerPort, AwaitingIsCancelledDuringAPause) {
    const int port = test::freeLocalPort();
    auto child = sleeper();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(ServerPort::awaitListener(port, *child, in(20s), stop.get_token()), CancellationError);
}

// The one-shot check and a manager's, which keeps the family it found: neither may miss a change on the port.
std::vector<std::pair<const char*, ServerPort::Check>> servingChecks() {
    return {{"one-shot", ServerPort::stillServes}, {"kept family", ServingCheck::make()}};
}

TEST(ServerPort, AStoppedServerDoesNotServe) {
    const int port = test::freeLocalPort();
    TempDir folder;
    auto server = throughSoloexec(test::listenerProgram(),
                                  {"--port", std::to_string(port), "--ready", (folder / "ready").string()});
    ASSERT_EQ(ServerPort::awaitListener(port, *server, in(20s)), Wait::own);
    const pid_t listening = PortListeners::family(server->pid()).at(1);
    for (const auto& [name, serves] : servingChecks()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(serves(port, *server));
        kill(listening, SIGSTOP);
        EXPECT_TRUE(test::waitFor([&] { return !serves(port, *server); }));
        kill(listening, SIGCONT);
        EXPECT_TRUE(test::waitFor([&] { return serves(port, *server); }));
        EXPECT_FALSE(serves(port + 1 == 65536 ? 1 : port + 1, *server));
        EXPECT_TRUE(serves(port, *server));
    }
}

TEST(ServerPort, AnotherListenerOnThePortEndsServing) {
    const int port = test::freeLocalPort();
    TempDir folder;
    auto server = throughSoloexec(test::listenerProgram(),
                                  {"--port", std::to_string(port), "--ready", (folder / "ready").string()});
    ASSERT_EQ(ServerPort::awaitListener(port, *server, in(20s)), Wait::own);
    for (const auto& [name, serves] : servingChecks()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(serves(port, *server));
        // The same port on another loopback address: a second listener that is not the server's.
        platform::UniqueFd other(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        ASSERT_EQ(bind(other.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(other.get(), 4), 0);
        EXPECT_FALSE(serves(port, *server));
        other.reset();
        EXPECT_TRUE(serves(port, *server));
    }
}

// A server whose listener ends and is replaced by a new process of its family, as a server restarting its worker
// does: a kept family that no longer answers for the port is found again rather than taken for a lost port.
TEST(ServerPort, AKeptFamilyIsFoundAgainWhenItsListenerIsReplaced) {
    const int port = test::freeLocalPort();
    TempDir folder;
    const auto path = [&](const char* name) { return (folder / name).string(); };
    const std::string listen = test::listenerProgram().string() + " --port " + std::to_string(port) + " --ready ";
    // The shell waits on a FIFO, a builtin's wait: a polling loop's short-lived children would be members of the
    // family that end while it is checked.
    ASSERT_EQ(mkfifo(path("trigger").c_str(), 0600), 0);
    auto server = throughSoloexec(shell, {"-c", listen + path("ready1") + " & read go < " + path("trigger") +
                                                    "; kill $!; wait; exec " + listen + path("ready2")});
    ASSERT_EQ(ServerPort::awaitListener(port, *server, in(20s)), Wait::own);
    const auto serves = ServingCheck::make();
    ASSERT_TRUE(serves(port, *server));
    const auto before = PortListeners::family(server->pid());
    std::ofstream(folder / "trigger") << "go\n";
    ASSERT_TRUE(test::waitFor(
        [&] { return PortListeners::family(server->pid()) != before && ServerPort::stillServes(port, *server); }));
    EXPECT_TRUE(serves(port, *server));
}

// A server that ignores SIGTERM, with a worker from the start and another once `trigger` exists.
std::string stubbornServer(const TempDir& folder) {
    const auto path = [&](const char* name) { return (folder / name).string(); };
    return "trap '' TERM; sleep 600 & echo $! > " + path("worker1") + "; while [ ! -e " + path("trigger") +
           " ]; do sleep 0.02; done; sleep 600 & echo $! > " + path("worker2") + "; wait";
}

TEST(ServerEnd, KillsAServerThatIgnoresSigtermWithOldAndNewWorkers) {
    ManualClock clock;
    SerialQueue queue(clock);
    TempDir folder;
    auto server = Started(Subprocess::spawn(shell, {"-c", stubbornServer(folder)}, std::nullopt));
    const auto worker1 = test::readPid(folder / "worker1");
    ASSERT_TRUE(worker1);

    ASSERT_TRUE(ServerEnd::killIfStillThere(server->pid(), 5s, queue));
    server->terminate();
    std::ofstream(folder / "trigger").close();
    const auto worker2 = test::readPid(folder / "worker2");  // born after the call
    ASSERT_TRUE(worker2);
    EXPECT_TRUE(server->isRunning());

    clock.advance(5s);
    queue.sync([] {});  // the kill has run
    const auto end = server->waitUntilExit();
    EXPECT_EQ(end.reason, Process::Reason::uncaughtSignal);
    EXPECT_EQ(end.status, SIGKILL);
    EXPECT_TRUE(test::waitFor([&] { return test::processGone(*worker1) && test::processGone(*worker2); }));
}

// A sleeper that has process id `pid`, made by setting the kernel's last given id just below it; absent when
// this user may not set it, or when other processes keep taking the id first for a second.
std::optional<Started> sleeperWithId(pid_t pid) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(10ms);
        const platform::UniqueFd last(open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC));
        const auto below = std::to_string(pid - 1);
        if (!last || write(last.get(), below.data(), below.size()) != static_cast<ssize_t>(below.size()))
            return std::nullopt;
        auto started = sleeper();
        if (started->pid() == pid) return started;
    }
    return std::nullopt;
}

TEST(ServerEnd, AServerThatEndsInTimeIsNeverKilledNorIsANewcomerWithItsId) {
    ManualClock clock;
    SerialQueue queue(clock);
    const int port = test::freeLocalPort();
    auto server = listener(port);
    const pid_t id = server->pid();
    ASSERT_TRUE(ServerEnd::killIfStillThere(id, 5s, queue));
    server->terminate();
    EXPECT_EQ(server->waitUntilExit().status, SIGTERM);
    std::this_thread::sleep_for(20ms);  // start times are counted in clock ticks: the newcomer's is a later one
    auto newcomer = sleeperWithId(id);
    if (!newcomer) GTEST_SKIP() << "the next process id cannot be chosen here";
    clock.advance(5s);
    queue.sync([] {});
    EXPECT_FALSE(test::waitFor([&] { return !(*newcomer)->isRunning(); }, 500ms));
}

TEST(ServerEnd, NothingIsScheduledForAProcessThatIsGone) {
    // The child stays unreaped while it is looked at: a reaped child's id may already name another process, which
    // the look would rightly find running (and schedule to kill).
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(gone), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(ServerEnd::killIfStillThere(gone, 5s));
    EXPECT_FALSE(ServerEnd::killIfStillThere(0, 5s));
    ::waitpid(gone, nullptr, 0);
}

TEST(ProcessStamp, NamesOneProcessByItsStartTime) {
    auto child = sleeper();
    const auto stamp = ProcessStamp::of(child->pid());
    ASSERT_TRUE(stamp);
    EXPECT_TRUE(stamp->runs());
    EXPECT_FALSE((ProcessStamp{stamp->pid, stamp->started + 1}.runs()));  // the same id, another process
    EXPECT_FALSE(Process::signalIf(
        child->pid(),
        [&] {
            return ProcessStamp{stamp->pid, stamp->started + 1}.runs();
        },
        SIGKILL));
    EXPECT_TRUE(child->isRunning());
    EXPECT_FALSE(ProcessStamp::of(1));
    child->signal(SIGKILL);
    child->waitUntilExit();
    EXPECT_FALSE(stamp->runs());
}

TEST(ProcessStamp, AFamilySkipsZombies) {
    TempDir folder;
    // The shell becomes sleep, which never reaps the child the shell started first. The child outlives the shell's
    // exec: one that ended before it could still be reaped by the shell.
    auto parent = Started(Subprocess::spawn(
        shell, {"-c", "sleep 0.5 & echo $! > " + (folder / "zombie").string() + "; exec sleep 600"}, std::nullopt));
    const auto zombie = test::readPid(folder / "zombie");
    ASSERT_TRUE(zombie);
    ASSERT_TRUE(test::waitFor([&] {
        const auto stat = platform::ProcessTable::stat(*zombie);
        return stat && stat->state == 'Z' && platform::ProcessTable::executablePath(parent->pid()) == "/usr/bin/sleep";
    }));
    const auto family = ProcessStamp::family(parent->pid());
    ASSERT_EQ(family.size(), 1u);
    EXPECT_EQ(family[0].pid, parent->pid());
}

// A chain of `depth` shells below the started one; the deepest writes its id and sleeps.
Started chain(const TempDir& folder, int depth) {
    const auto script = folder / "chain.sh";
    std::ofstream(script) << "if [ \"$1\" -gt 0 ]; then sh \"$0\" $(($1 - 1)) \"$2\" & wait; "
                             "else echo $$ > \"$2\"; exec sleep 600; fi\n";
    return Started(Subprocess::spawn(shell, {script.string(), std::to_string(depth), (folder / "deepest").string()},
                                     std::nullopt));
}

pid_t ancestor(pid_t pid, int steps) {
    for (int i = 0; i < steps; ++i) pid = platform::ProcessTable::stat(pid).value().parent;
    return pid;
}

TEST(PortListeners, AFamilyReachesThreeGenerationsAndAncestryThirtyTwo) {
    TempDir folder;
    auto top = chain(folder, 34);
    const auto deepest = test::readPid(folder / "deepest");
    ASSERT_TRUE(deepest);
    EXPECT_EQ(ancestor(*deepest, 34), top->pid());

    EXPECT_TRUE(PortListeners::descends(*deepest, *deepest));
    EXPECT_TRUE(PortListeners::descends(*deepest, ancestor(*deepest, 32)));
    EXPECT_FALSE(PortListeners::descends(*deepest, ancestor(*deepest, 33)));
    EXPECT_FALSE(PortListeners::descends(*deepest, top->pid()));
    EXPECT_FALSE(PortListeners::descends(top->pid(), *deepest));

    const auto family = PortListeners::family(top->pid());
    ASSERT_EQ(family.size(), 4u);
    EXPECT_EQ(family[0], top->pid());
    for (std::size_t i = 1; i < family.size(); ++i)
        EXPECT_EQ(platform::ProcessTable::stat(family[i]).value().parent, family[i - 1]);
}

}  // namespace
}  // namespace tolvex
