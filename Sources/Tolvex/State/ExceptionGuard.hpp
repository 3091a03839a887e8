#pragma once

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// Keeps a record of the faults that end or cut short the app's work, and brings the app back from a job whose
// work stopped half-way.
//
// The record is exceptions.log in the data folder (during a self-check run, in the run's own output folder, so that
// the check leaves the user's data as it found it): each entry is a line of the UTC time ("2026-03-01T14:05:09Z"),
// the build number and the message, then the call stack one frame a line, then an empty line. Above 1,000,000
// bytes the file becomes exceptions.old.log and a new one starts.
//
// Installed, the guard logs an uncaught exception before std::terminate aborts, and a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) with its stack before the signal's default action ends the process. An
// exception that escapes a main-queue job leaves that job's work half done: the guard logs it and restarts the
// app (see restart()). Without the guard such an exception goes on to the application object, which logs it and
// carries on.
class ExceptionGuard {
public:
    using Uptime = std::chrono::steady_clock::time_point;

    // Seconds after the start below which a restart ends the app instead of starting it again, so that a fault at
    // start does not loop.
    static constexpr double relaunchAfterSeconds = 30;
    static constexpr std::uintmax_t logLimit = 1'000'000;

    // Once, on the main thread, before the application object exists. `program` is the name the app was started
    // under (argv[0]); `launched` the start of the process, earlier in tests that act out a long run.
    static void install(std::string program, Uptime launched = std::chrono::steady_clock::now());
    static bool installed();

    // Appends one entry to exceptions.log in logFolder(); never fails towards its caller. Any thread.
    static void log(std::string_view message, const std::vector<std::string>& stack = {});
    // Where the log goes: the folder TOLVEX_SNAPSHOT names while the self-check runs, else the data folder.
    static std::filesystem::path logFolder();
    // The same into another folder (created when missing), at a given time.
    static void logInto(const std::filesystem::path& folder, std::string_view message,
                        const std::vector<std::string>& stack, std::chrono::system_clock::time_point at);

    // The calling thread's call stack, one frame a line, innermost first, this function left out.
    static std::vector<std::string> currentStack();
    // "<type>: <what()>" of an exception; "?" for a type without a name and an empty text for one without what().
    static std::string describe(const std::exception_ptr& error);

    // The application object caught an exception while it handled an event: logged, and the app goes on.
    static void caughtByQt(const std::exception_ptr& error);
    // An exception escaped a main-queue job. Installed: logged, then restart(). Otherwise it is thrown on.
    static void jobFailed(const std::exception_ptr& error);

private:
    // Under TOLVEX_CHECK_EXCEPTION: prints that the job was noticed and exits 0. Otherwise closes the recordings
    // and ends the helpers, starts the program afresh (holding no descriptor of this run but the standard three)
    // when it has run for more than relaunchAfterSeconds, and exits 0.
    [[noreturn]] static void restart();
};

// Runs `block` and answers the exception it threw, or none when it finished.
std::exception_ptr catchException(const std::function<void()>& block);

}  // namespace tolvex
