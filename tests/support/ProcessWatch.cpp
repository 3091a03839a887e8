/*
 * Reads /proc for the threads, children and memory of processes, polls for conditions, and ends
 * started processes with their descendants. The queries are snapshots, so a test that expects a
 * change repeats them through waitFor, as readPid does with a file's text.
 */
#include "support/ProcessWatch.hpp"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Platform/ProcessInfo.hpp"
#include "Platform/ProcessTable.hpp"
#include "Processes/ProcessUsageMonitor.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

namespace {

std::string nameIn(const std::filesystem::path& comm) {
    // A thread can end between being listed and being read; the open then fails and the name stays
    // empty, without an exception.
    std::ifstream file(comm);
    std::string name;
    std::getline(file, name);
    return name;
}

}  // namespace

std::set<std::string> ownThreads() {
    const std::string own = nameIn("/proc/self/comm");
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        if (nameIn(task.path() / "comm") == own) ids.insert(task.path().filename());
    return ids;
}

std::set<std::string> runningChildren() {
    std::set<std::string> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        // The kernel lists a child under the thread that started it, so the main thread's file
        // alone would miss some.
        std::ifstream file(task.path() / "children");
        for (std::string pid; file >> pid;) found.insert(pid);
    }
    return found;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // Looked at only after a failed check, so the condition runs at least once, even with a
        // limit of zero.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool processGone(pid_t pid) {
    const auto stat = platform::ProcessTable::stat(pid);
    return !stat || stat->state == 'Z' || stat->state == 'X';
}

long memoryKilobytes(pid_t pid, std::string_view field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The colon makes the name match whole: "Vm" does not take the line "VmRSS:  1234 kB",
        // while "VmRSS" does and gives 1234, since stol skips the blanks and stops before the
        // unit.
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

std::optional<pid_t> readPid(const std::filesystem::path& file) {
    std::optional<pid_t> pid;
    // The result can be ignored: after a timeout `pid` is still empty.
    waitFor([&] {
        const std::string text = readFile(file);
        if (text.empty() || text.back() != '\n') return false;  // not completely written yet
        pid = static_cast<pid_t>(std::stol(text));
        return true;
    });
    return pid;
}

StartedProcess::~StartedProcess() {
    // Empty after a move; the new owner does the killing.
    if (!process_) return;
    // The tree is asked for once, before the first kill: children of a dead parent get another
    // parent and could no longer be found from here.
    for (pid_t pid : ProcessUsageMonitor::tree(process_->pid())) kill(pid, SIGKILL);
    process_->waitUntilExit();
}

std::filesystem::path listenerProgram() {
    return platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_listener";
}

std::filesystem::path forwarderProgram() {
    return platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_forwarder";
}

void writeForwardingProgram(const std::filesystem::path& program, int port) {
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // before it becomes executable. `exec` lets the forwarder take over the shell's process id, so
    // signals sent to the script reach it.
    std::ofstream(program) << "#!/bin/sh\nexec '" << forwarderProgram().string() << "' --to " << port << " \"$@\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

}  // namespace tolvex::test
