#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Platform/Process.hpp"

namespace tolvex {

// A run that failed: the child's exit code, the number of the signal that ended it, or -1 for a run that timed
// out or wrote too much, with the child's last words or a sentence that says what happened.
class SubprocessError : public std::exception {
public:
    SubprocessError(std::int32_t status, std::string output);

    std::int32_t status() const { return status_; }
    const std::string& output() const { return output_; }

    // `output` when it is not empty, else "exit " and the status.
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::int32_t status_;
    std::string output_;
    std::string description_;
};

// The one place that starts other programs: runs to completion, long-lived servers, and one process-wide list of
// every child so that all of them and their descendants can be stopped at once.
//
// `executable` is used as given (PATH is not searched); `arguments` exclude the program name. `environment`
// absent: the child inherits the app's whole environment; present: exactly that (empty gives an empty one).
// A program that cannot be started fails with std::system_error, and then nothing is tracked.
class Subprocess {
public:
    using Process = platform::Process;
    using Environment = std::map<std::string, std::string>;
    using Seconds = std::chrono::duration<double>;

    // How long a finished run keeps reading pipes that a descendant of the child still holds open.
    static constexpr Clock::Duration drainLimit = std::chrono::seconds(2);
    // How long terminateAll() waits for SIGTERM to work before it kills unless told otherwise, and how often it looks.
    static constexpr Clock::Duration terminateGrace = std::chrono::milliseconds(1500);
    static constexpr Clock::Duration terminatePoll = std::chrono::milliseconds(20);

    // Runs the program to completion with standard input from the null device; standard output and error share
    // one pipe whose tail goes into the error. Succeeds only on exit code 0 after a normal exit. Throws
    // SubprocessError, or CancellationError when `stop` is requested (the child is sent SIGTERM, and the call
    // returns once it has ended).
    static void run(const std::filesystem::path& executable, const std::vector<std::string>& arguments, Seconds timeout,
                    const std::optional<Environment>& environment, std::stop_token stop = {},
                    Clock& clock = Clock::real());

    // As run(), but answers what the child wrote to standard output. `input`, when given, is written to its
    // standard input, which is then closed; standard error has its own pipe, whose tail goes into the error.
    // More than `limit` bytes of output fail the run (status -1) and terminate the child.
    static std::string outputData(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                  Seconds timeout, const std::optional<Environment>& environment,
                                  const std::optional<std::string>& input, std::int64_t limit,
                                  std::stop_token stop = {}, Clock& clock = Clock::real());

    // The most output() takes: far more than any text a helper answers (a transcript, a speech detector's
    // segments), and little enough that a broken helper writing without end costs no more.
    static constexpr std::int64_t outputLimit = std::int64_t{64} << 20;

    // outputData() with outputLimit, read as UTF-8 text (ill-formed sequences become U+FFFD).
    static std::string output(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                              Seconds timeout, const std::optional<Environment>& environment,
                              const std::optional<std::string>& input, std::stop_token stop = {},
                              Clock& clock = Clock::real());

    // Starts a server with all three standard streams on the null device, and tracks it. Its end is not reported:
    // the caller watches the process and its port.
    static std::shared_ptr<Process> spawn(const std::filesystem::path& executable,
                                          const std::vector<std::string>& arguments,
                                          const std::optional<Environment>& environment);

    // Starts a long-lived child with the streams that `options` asks for (its environment as spawn() gives it) and
    // tracks it; the caller reads and writes the pipes.
    static std::shared_ptr<Process> launch(Process::Options options, Process::Pipes& pipes);

    // Adds a process the caller launched itself to the list that terminateAll() stops; ended ones leave the list.
    static void track(std::shared_ptr<Process> process);

    // Whenever run(), outputData(), output() or spawn() starts a program named "soloexec", this entry of its
    // environment names the app's process id: a soloexec whose parent at its start is another process knows that
    // the app has died already (even under a subreaper, which would otherwise hide that), and starts nothing.
    // soloexec removes the entry before it starts the program.
    static constexpr const char* soloexecParentVariable = "TOLVEX_SOLOEXEC_PARENT";

    // Sends SIGTERM to every tracked process that still runs, waits up to `grace` for them to end, then kills each
    // one left and all its descendants (listed before anything is killed). Blocks the caller; any thread.
    static void terminateAll(Clock::Duration grace = terminateGrace, Clock& clock = Clock::real());

    // The same command, put behind the "soloexec" helper when the helper folder has it, so that the program runs
    // in a process group of its own and ends with the app. Linux has no responsibility for privacy permissions
    // to hand over, so that part of the helper's job does nothing here.
    struct Command {
        std::filesystem::path executable;
        std::vector<std::string> arguments;
    };
    static Command disclaimed(const std::filesystem::path& executable, const std::vector<std::string>& arguments);
};

}  // namespace tolvex
