/*
 * Records uncaught exceptions and fatal signals in a size-limited log, and restarts the app when a
 * main-queue job fails halfway. Installing prepares the paths and the unwinder first and sets the
 * handlers afterwards, because a signal handler may not allocate. Ordinary entries are built as
 * strings, while the signal path uses fixed buffers and plain system calls; both open the log
 * through the same function. A failed job is logged, then open recordings and child processes are
 * ended, and the program replaces itself or exits.
 */
#include "State/ExceptionGuard.hpp"

#include <cxxabi.h>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "App/AppPaths.hpp"
#include "App/DebugEnvironment.hpp"
#include "Processes/Subprocess.hpp"
#include "Storage/SegmentedAudioWriter.hpp"

namespace tolvex {

namespace {

constexpr char logName[] = "exceptions.log";
constexpr char oldLogName[] = "exceptions.old.log";
constexpr int maxFrames = 64;
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the signal handler needs, made at install: it may not allocate.
struct Paths {
    char folder[PATH_MAX] = {};
    char log[PATH_MAX] = {};
    char oldLog[PATH_MAX] = {};
};

// Filled by install() before the handlers are set and only read by the signal handler after that.
Paths installedPaths;
std::atomic<bool> guardInstalled = false;
// Kept for the restart, which passes it as the new program's first argument.
std::string programName;
ExceptionGuard::Uptime launchedAt;

// A text made in a fixed buffer, safe in a signal handler.
struct Line {
    char text[256] = {};
    std::size_t size = 0;

    void add(const char* part) { add(part, std::strlen(part)); }
    void add(const char* part, std::size_t length) {
        // Stops at 255 characters, so the last byte stays zero; whatever does not fit is cut off.
        for (std::size_t i = 0; i < length && size + 1 < sizeof text; ++i) text[size++] = part[i];
    }
    // Collects the digits from the last to the first, pads with zeros up to the given width, then
    // adds them in reverse: 5 with two digits gives "05". Expects a value that is not negative.
    void number(long value, int digits) {
        char buffer[24];
        int length = 0;
        do {
            buffer[length++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 || length < digits);
        while (length > 0) add(&buffer[--length], 1);
    }
};

// "2026-03-01T14:05:09Z" by arithmetic alone (days to civil date), so the signal handler can write it.
void addTime(Line& line, std::time_t seconds) {
    long days = static_cast<long>(seconds / 86400);
    long rest = static_cast<long>(seconds % 86400);
    // Division truncates towards zero, so a time before 1970 needs a borrowed day: -1 second
    // becomes day -1 with 86399 seconds, which is 23:59:59.
    if (rest < 0) rest += 86400, --days;
    // Counts from 1 March of year 0 instead of 1 January 1970. With years starting in March the
    // leap day comes last and does not shift the other months.
    days += 719468;
    // An era is 400 years, or 146097 days. For 2026-03-01, day 20513 becomes 739981, which gives
    // era 5, day 9496 of it, year 26 and day 0 of that year.
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months counted from March as 0. Day 320 of such a year gives 10, thus January, and the day
    // comes out as 320 - 306 + 1 = 15.
    const long shifted = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const long month = shifted < 10 ? shifted + 3 : shifted - 9;
    // January and February belong to the March-based year before, so they add one.
    const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    line.number(year, 4), line.add("-"), line.number(month, 2), line.add("-"), line.number(day, 2);
    line.add("T"), line.number(rest / 3600, 2), line.add(":"), line.number(rest / 60 % 60, 2);
    line.add(":"), line.number(rest % 60, 2), line.add("Z");
}

// The first line's start: time, build number, each followed by a space.
Line entryHead(std::time_t at) {
    Line line;
    addTime(line, at);
    line.add(" " TOLVEX_VERSION " ");
    return line;
}

void pathInto(char (&target)[PATH_MAX], const std::filesystem::path& path) {
    // The target starts zero-filled and its last byte is never written, so the text stays
    // terminated; a longer path is cut.
    std::strncpy(target, path.c_str(), PATH_MAX - 1);
}

// Creates the folder and its missing parents, ignoring failures; signal-safe.
void makeFolders(const char* folder) {
    char path[PATH_MAX];
    std::strncpy(path, folder, PATH_MAX - 1);
    // This buffer is not zero-filled, and strncpy adds no end to a text that fills it.
    path[PATH_MAX - 1] = '\0';
    // Starting after the first character skips the root's slash. Each slash is briefly replaced by
    // a terminator to create one parent at a time.
    for (char* slash = std::strchr(path + 1, '/'); slash; slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        ::mkdir(path, 0700);
        *slash = '/';
    }
    ::mkdir(path, 0700);
}

// Makes room in the log and opens it for appending; -1 when it cannot be opened. Signal-safe. Opened without
// waiting, and only a regular file is kept: a FIFO in the log's place would otherwise hold the caller for good.
int openLog(const Paths& paths) {
    makeFolders(paths.folder);
    struct stat info {};
    // Only one older log is kept: the full one replaces it, and the open below creates a new file.
    if (::stat(paths.log, &info) == 0 && static_cast<std::uintmax_t>(info.st_size) > ExceptionGuard::logLimit) {
        ::unlink(paths.oldLog);
        ::rename(paths.log, paths.oldLog);
    }
    // Appending keeps entries at the end even when several writers hold the file, and
    // close-on-exec keeps it from child programs.
    const int file = ::open(paths.log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (file < 0 || (::fstat(file, &info) == 0 && S_ISREG(info.st_mode))) return file;
    ::close(file);
    return -1;
}

Paths pathsOf(const std::filesystem::path& folder) {
    Paths paths;
    pathInto(paths.folder, folder);
    pathInto(paths.log, folder / logName);
    pathInto(paths.oldLog, folder / oldLogName);
    return paths;
}

const char* signalName(int number) {
    switch (number) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        // SIGABRT is the only handled signal without a case of its own.
        default:
            return "SIGABRT";
    }
}

// Writes the entry of a fatal signal with the stack, then lets the signal's default action end the process.
void onFatalSignal(int number) {
    // Works from the paths made at install. A log that cannot be opened skips the entry, but the
    // process still ends by the signal.
    const int file = openLog(installedPaths);
    if (file >= 0) {
        Line head = entryHead(::time(nullptr));
        head.add("signal ");
        head.add(signalName(number));
        head.add("\n");
        (void)!::write(file, head.text, head.size);
        void* frames[maxFrames];
        // Writes the frames straight to the descriptor, where backtrace_symbols would allocate.
        backtrace_symbols_fd(frames, backtrace(frames, maxFrames), file);
        (void)!::write(file, "\n", 1);
        ::close(file);
    }
    ::signal(number, SIG_DFL);
    ::raise(number);
}

void onTerminate() {
    // Null when terminate was called with no exception in flight; describe() needs a real one,
    // hence the two messages.
    const auto error = std::current_exception();
    ExceptionGuard::log(error ? "terminate: uncaught " + ExceptionGuard::describe(error) : "terminate called",
                        ExceptionGuard::currentStack());
    ::signal(SIGABRT, SIG_DFL);  // this entry is the one of the abort
    std::abort();
}

// Marks every descriptor but the standard three close-on-exec, so that the program started afresh holds nothing of
// this one: no log, socket, pipe or lock that a library opened without the flag.
void closeOnExec() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder)) {
        const int descriptor = std::atoi(entry->d_name);
        // The entries "." and ".." read as 0 and are left out with the standard three. Marking
        // instead of closing keeps the descriptors usable if the exec fails.
        if (descriptor > STDERR_FILENO) ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    }
    ::closedir(folder);
}

std::string demangled(const char* name) {
    if (!name) return "?";
    int status = 0;
    // The demangled name is allocated with malloc, so free must release it. A name that cannot be
    // demangled is returned as it is.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? readable.get() : name;
}

}  // namespace

void ExceptionGuard::install(std::string program, Uptime launched) {
    programName = std::move(program);
    launchedAt = launched;
    installedPaths = pathsOf(logFolder());
    // The first backtrace() loads its unwinder, which a signal handler must not have to do.
    void* frames[2];
    (void)backtrace(frames, 2);
    std::set_terminate(onTerminate);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // The handler is reset on entry, so a second fault of the same kind inside it ends the process
    // instead of looping. The signal is not blocked meanwhile, so the raise at the handler's end
    // acts at once.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int number : fatalSignals) ::sigaction(number, &action, nullptr);
    guardInstalled = true;
}

bool ExceptionGuard::installed() { return guardInstalled; }

void ExceptionGuard::log(std::string_view message, const std::vector<std::string>& stack) {
    logInto(logFolder(), message, stack, std::chrono::system_clock::now());
}

std::filesystem::path ExceptionGuard::logFolder() {
    const auto selfCheck = DebugEnvironment::value("TOLVEX_SNAPSHOT");
    // A snapshot run writes into its own folder; a variable that is set but empty falls back to
    // the support folder.
    return selfCheck && !selfCheck->empty() ? std::filesystem::path(*selfCheck) : AppPaths::support();
}

void ExceptionGuard::logInto(const std::filesystem::path& folder, std::string_view message,
                             const std::vector<std::string>& stack, std::chrono::system_clock::time_point at) {
    const Line head = entryHead(std::chrono::system_clock::to_time_t(at));
    std::string entry(head.text, head.size);
    entry.append(message).append("\n");
    for (const auto& frame : stack) entry.append(frame).append("\n");
    // The entry is built whole, closed by an empty line and written in one call, so that entries
    // of different threads do not mix.
    entry.append("\n");
    const int file = openLog(pathsOf(folder));
    if (file < 0) return;
    (void)!::write(file, entry.data(), entry.size());
    ::close(file);
}

std::vector<std::string> ExceptionGuard::currentStack() {
    void* frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    std::vector<std::string> lines;
    // Starts at 1 to leave out this function's own frame. Without symbols the list stays empty.
    for (int i = 1; symbols && i < count; ++i) lines.emplace_back(symbols.get()[i]);
    return lines;
}

std::string ExceptionGuard::describe(const std::exception_ptr& error) {
    std::string type = "?";
    std::string text;
    try {
        // Rethrowing is the way to reach the type behind the pointer, which must not be null. A
        // std::runtime_error of "disk full" gives "std::runtime_error: disk full".
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        type = demangled(typeid(exception).name());
        text = exception.what();
    } catch (...) {
        // Anything not derived from std::exception has no text, so only its type is named: a
        // thrown int gives "int: ".
        type = demangled(abi::__cxa_current_exception_type() ? abi::__cxa_current_exception_type()->name() : nullptr);
    }
    return type + ": " + text;
}

void ExceptionGuard::caughtByQt(const std::exception_ptr& error) {
    const std::string message = "caught by Qt " + describe(error);
    log(message, currentStack());
    std::fprintf(stderr, "%s\n", message.c_str());
}

void ExceptionGuard::jobFailed(const std::exception_ptr& error) {
    // Without the guard the exception goes on to the caller, with no entry and no restart.
    if (!installed()) std::rethrow_exception(error);
    log("an exception left a main-queue job half done; the app restarts: " + describe(error), currentStack());
    restart();
}

void ExceptionGuard::restart() {
    if (DebugEnvironment::value("TOLVEX_CHECK_EXCEPTION")) {
        std::printf("[exception] the task left behind was detected\n");
        std::fflush(stdout);
        ::_exit(0);
    }
    // Neither the exec nor _exit runs destructors, so recordings and child processes must be ended
    // here by hand.
    SegmentedAudioWriter::closeAll();
    Subprocess::terminateAll();
    const double uptime = std::chrono::duration<double>(std::chrono::steady_clock::now() - launchedAt).count();
    // A failure soon after launch only exits; relaunching then could repeat the same failure
    // without end.
    if (uptime > relaunchAfterSeconds) {
        // Buffered output would be lost when the program image is replaced.
        std::fflush(nullptr);
        closeOnExec();
        // The new start receives only the program's name, none of the arguments this one was
        // given.
        char* const arguments[] = {programName.data(), nullptr};
        ::execv("/proc/self/exe", arguments);
    }
    // Reached after a short uptime and also when execv fails, since it returns only on failure.
    std::fflush(nullptr);
    ::_exit(0);
}

// Null means the block finished. Any exception type is captured and handed back rather than passed
// through the caller.
std::exception_ptr catchException(const std::function<void()>& block) {
    try {
        block();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace tolvex
