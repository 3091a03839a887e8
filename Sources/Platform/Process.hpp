#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UniqueFd.hpp"

namespace tolvex::platform {

// A child process started with posix_spawn and held through a pidfd, so a signal never reaches a process that
// merely reuses its id. It is reaped by the FdWatcher thread the moment it ends (waitid on its pidfd, never a
// wait for any child), even when nobody holds its handle any more. The child holds only its three standard
// streams, and starts with every signal at its default action and none blocked. Every descriptor the parent opens
// for it is close-on-exec, so no other child inherits them.
class Process {
public:
    using Environment = std::map<std::string, std::string>;

    // Where a standard stream of the child goes. `output` is for standard error only: it shares standard
    // output's pipe.
    enum class Stream { null, pipe, output };

    struct Options {
        std::filesystem::path executable{};        // used as given; PATH is not searched
        std::vector<std::string> arguments{};      // without the program name
        std::optional<Environment> environment{};  // absent: the child inherits the current environment
        Stream input = Stream::null;
        Stream output = Stream::null;
        Stream error = Stream::null;
    };

    // The parent's ends of the pipes asked for, non-blocking and close-on-exec.
    struct Pipes {
        UniqueFd input;   // write end of the child's standard input
        UniqueFd output;  // read end of standard output (and standard error with Stream::output)
        UniqueFd error;   // read end of standard error
    };

    enum class Reason { exit, uncaughtSignal };
    struct Termination {
        Reason reason;
        int status;  // the exit code, or the number of the signal that ended it

        // How it ended, as the app reports it: "exit 3", or the signal's name ("ended by SIGKILL").
        std::string description() const;
    };

    // Starts the program. Throws std::system_error (the system's error code, the program's path as the text)
    // when it cannot be started; then nothing runs.
    static std::shared_ptr<Process> launch(const Options& options, Pipes* pipes = nullptr);

    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }

    // False once the process has ended, even before it has been reaped.
    bool isRunning() const;

    // Sends a signal; false when the process has ended or the signal could not be sent.
    bool signal(int number) const;
    void terminate() const;  // SIGTERM

    // Sends a signal to the process that has id `pid` now, but only when `stillSame()`, asked after that process
    // has been pinned through a pidfd, says it is the one meant: a process that takes over the id later is never
    // hit. False when nothing was sent.
    static bool signalIf(pid_t pid, const std::function<bool()>& stillSame, int number);

    // How it ended; absent while it runs.
    std::optional<Termination> termination() const;

    // Blocks until it has ended and been reaped.
    Termination waitUntilExit() const;

    // Calls `callback` once after the process has ended and been reaped: on the FdWatcher thread, or at once on
    // the calling thread when that has happened already. It must not block or throw.
    void onTermination(std::function<void()> callback);

private:
    Process(pid_t pid, UniqueFd pidfd);
    void watchForExit(std::shared_ptr<Process> self);
    void reap();

    const pid_t pid_;
    const UniqueFd pidfd_;
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    std::optional<Termination> termination_;
    std::vector<std::function<void()>> callbacks_;
    std::uint64_t watch_ = 0;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, Process::Reason reason);

}  // namespace tolvex::platform
