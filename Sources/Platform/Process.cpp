/*
 * Starts a child with posix_spawn, wires its standard streams and follows it through a pidfd until
 * it has been reaped. launch() registers reap() with the FdWatcher, which calls it when the pidfd
 * turns readable; reap() stores the termination, wakes the waiters and runs the callbacks. The
 * termination, the callback list and the watch id are shared between threads under one mutex, and
 * a termination once stored does not change.
 */
#include "Platform/Process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <system_error>

#include "Platform/FdWatcher.hpp"
#include "Platform/Pidfd.hpp"
#include "Platform/SpawnSetup.hpp"

namespace tolvex::platform {
namespace {

struct PipePair {
    UniqueFd read;
    UniqueFd write;
};

PipePair makePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::system_category(), "pipe2");
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// O_NONBLOCK belongs to the open file description, and the two ends of a pipe have one each, so
// the child's end stays blocking. The other flags are read first and kept.
UniqueFd nonBlocking(UniqueFd fd) {
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
    return fd;
}

}  // namespace

std::string Process::Termination::description() const {
    if (reason == Reason::exit) return "exit " + std::to_string(status);
    // sigabbrev_np gives the name without "SIG", or null for a number it has no name for, such as
    // a real-time signal; the number is printed then.
    const char* name = sigabbrev_np(status);
    return name ? std::string("ended by SIG") + name : "ended by signal " + std::to_string(status);
}

Process::Process(pid_t pid, UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}

Process::~Process() = default;

std::shared_ptr<Process> Process::launch(const Options& options, Pipes* pipes) {
    SpawnSetup setup;
    auto& actions = setup.actions;
    PipePair input, output, error;
    if (options.input == Stream::pipe) {
        input = makePipe();
        // The copy made by dup2 does not carry close-on-exec, so it survives into the program
        // while the original descriptor is closed there.
        posix_spawn_file_actions_adddup2(&actions, input.read.get(), STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (options.output == Stream::pipe) {
        output = makePipe();
        posix_spawn_file_actions_adddup2(&actions, output.write.get(), STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Sharing standard output's pipe needs that pipe to exist: with output at Stream::null, an
    // error stream of Stream::output goes to /dev/null as well.
    if (options.error == Stream::pipe) {
        error = makePipe();
        posix_spawn_file_actions_adddup2(&actions, error.write.get(), STDERR_FILENO);
    } else if (options.error == Stream::output && output.write) {
        posix_spawn_file_actions_adddup2(&actions, output.write.get(), STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Descriptors that a library opened without close-on-exec (libcurl's sockets, for one) stay with the app.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // Whatever the app ignores or the launching thread blocks, the child starts with every signal at its default
    // action and none blocked: SIGTERM reaches it, and no inherited ignored SIGCHLD makes its children vanish
    // without a status.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv{options.executable.string()};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> envp;
    if (options.environment) {
        for (const auto& [name, value] : *options.environment) envp.push_back(name + "=" + value);
    }
    auto argvPointers = spawnPointers(argv);
    auto envpPointers = spawnPointers(envp);

    pid_t pid = 0;
    const int failure = posix_spawn(&pid, argv.front().c_str(), &actions, &setup.attributes, argvPointers.data(),
                                    options.environment ? envpPointers.data() : environ);
    // posix_spawn returns its error code instead of setting errno.
    if (failure != 0) throw std::system_error(failure, std::system_category(), options.executable.string());

    UniqueFd pidfd(Pidfd::open(pid));
    // Taken right after the open, as later calls may overwrite errno.
    const int reason = pidfd ? 0 : errno;
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<Process> process(new Process(pid, std::move(pidfd)));
    if (reason == ESRCH) {
        // The child has ended and was reaped already, as where SIGCHLD is ignored: its status is lost.
        process->termination_ = Termination{Reason::exit, -1};
    } else if (reason != 0) {
        // Without a pidfd the child could be neither watched nor reaped: take it back at once.
        kill(pid, SIGKILL);
        // The id cannot pass to another process before this wait has reaped the child, so waiting
        // by id is exact here. A wait broken off by a signal is repeated, or a zombie would stay
        // behind.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        throw std::system_error(reason, std::system_category(), options.executable.string());
    } else {
        process->watchForExit(process);
    }
    // Only the parent's ends are handed over; the child's ends stay in the local pairs. The reader
    // can see end of file only after each write end is closed, the parent's copy included.
    if (pipes) {
        pipes->input = nonBlocking(std::move(input.write));
        pipes->output = nonBlocking(std::move(output.read));
        pipes->error = nonBlocking(std::move(error.read));
    }
    return process;
}

void Process::watchForExit(std::shared_ptr<Process> self) {
    // The child may end before watch() has returned its id. reap() takes the same mutex before it
    // reads watch_, so it finds the id already stored.
    std::lock_guard lock(mutex_);
    // The watcher holds the process until it has been reaped, whoever else lets go of it.
    watch_ = FdWatcher::shared().watch(pidfd_.get(), FdWatcher::Event::readable, [self] { self->reap(); });
}

void Process::reap() {
    siginfo_t info{};
    // With WNOHANG, success and a zero si_pid mean that the child has not ended. A failed call
    // also leaves si_pid at 0, but gets past this test and is recorded below as a lost status.
    if (waitid(P_PIDFD, static_cast<id_t>(pidfd_.get()), &info, WEXITED | WNOHANG) == 0 && info.si_pid == 0)
        return;  // not ready yet
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard lock(mutex_);
        // A repeated call stops here, so the first result stands and the callbacks are not run
        // twice.
        if (termination_) return;
        if (info.si_pid == 0) {
            termination_ = Termination{Reason::exit, -1};  // reaped by someone else: the status is lost
        } else if (info.si_code == CLD_EXITED) {
            termination_ = Termination{Reason::exit, info.si_status};
        } else {
            // WEXITED leaves only CLD_KILLED and CLD_DUMPED for this branch, and si_status is then
            // the signal's number, such as 9 after SIGKILL.
            termination_ = Termination{Reason::uncaughtSignal, info.si_status};
        }
        FdWatcher::shared().unwatch(watch_);
        // The callbacks are moved out under the lock and run after it is released, so one of them
        // may call termination() or onTermination() without a deadlock.
        callbacks.swap(callbacks_);
    }
    ended_.notify_all();
    for (auto& callback : callbacks) callback();
}

bool Process::isRunning() const {
    std::lock_guard lock(mutex_);
    if (termination_) return false;
    // A pidfd turns readable when its process ends, so a poll without waiting answers 0 just while
    // the child runs. This also covers the time between the end and reap(). Where launch() got no
    // pidfd, termination_ is already set and the poll is not reached.
    pollfd ready{pidfd_.get(), POLLIN, 0};
    return poll(&ready, 1, 0) == 0;
}

bool Process::signal(int number) const {
    // The lock is free again before the signal is sent, so the child may be reaped in between. The
    // pidfd still refers to that same child, so no other process is hit.
    if (termination()) return false;
    return Pidfd::sendSignal(pidfd_.get(), number);
}

void Process::terminate() const { signal(SIGTERM); }

bool Process::signalIf(pid_t pid, const std::function<bool()>& stillSame, int number) {
    if (pid <= 0) return false;
    UniqueFd pidfd(Pidfd::open(pid));
    // The order matters: if `stillSame` were asked before the pidfd was opened, the id could
    // change hands between the two.
    if (!pidfd || !stillSame()) return false;
    return Pidfd::sendSignal(pidfd.get(), number);
}

std::optional<Process::Termination> Process::termination() const {
    std::lock_guard lock(mutex_);
    return termination_;
}

// Must not be called on the FdWatcher thread while the child is unreaped: reap() runs there, so
// the wait would never end.
Process::Termination Process::waitUntilExit() const {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return termination_.has_value(); });
    return *termination_;
}

void Process::onTermination(std::function<void()> callback) {
    {
        // Checking and adding under one lock, the lock reap() holds while it stores the result and
        // takes the list, means a callback is either in that list or run below, never both and
        // never lost.
        std::lock_guard lock(mutex_);
        if (!termination_) {
            callbacks_.push_back(std::move(callback));
            return;
        }
    }
    callback();
}

std::ostream& operator<<(std::ostream& out, Process::Reason reason) {
    switch (reason) {
        case Process::Reason::exit:
            return out << "exit";
        case Process::Reason::uncaughtSignal:
            return out << "uncaughtSignal";
    }
    // Reached only by a value outside the enumeration: one cast from 7 prints "Process::Reason 7".
    return out << "Process::Reason " << int(reason);
}

}  // namespace tolvex::platform
