#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Platform/Process.hpp"

namespace tolvex::test {

// Polls `condition` every few milliseconds until it holds or `limit` has passed; answers whether it held.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Whether the process has ended: no longer listed, or a zombie nobody has reaped yet.
bool processGone(pid_t pid);

// Memory of a running process in kB as its /proc status gives it under `field` ("VmRSS": held now, "VmHWM": the
// most held so far); -1 when it cannot be read.
long memoryKilobytes(pid_t pid, std::string_view field);

// The processes this one started that still run (or wait to be reaped), by process id.
std::set<std::string> runningChildren();

// The threads of this process that carry its own name, by id: every thread started with std::thread does, while
// those that a library names for itself (Qt's pooled threads, for one) are left out.
std::set<std::string> ownThreads();

// The process id written in `file`, once the file holds one (within the waitFor limit); absent otherwise.
std::optional<pid_t> readPid(const std::filesystem::path& file);

// A process a test started; when the test ends it is killed with all its descendants and reaped.
class StartedProcess {
public:
    explicit StartedProcess(std::shared_ptr<platform::Process> process) : process_(std::move(process)) {}
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;
    StartedProcess(StartedProcess&&) = default;

    platform::Process& operator*() const { return *process_; }
    platform::Process* operator->() const { return process_.get(); }

private:
    std::shared_ptr<platform::Process> process_;
};

// tolvex_test_listener, built next to the test executables.
std::filesystem::path listenerProgram();

// tolvex_test_forwarder, built next to the test executables: it owns the port it is given and passes every
// connection on to another.
std::filesystem::path forwarderProgram();

// Makes `program` a script that runs the forwarder with the script's arguments, passing every connection on to
// 127.0.0.1:`port`: a stand-in for a server program, answered by a server of the test's own.
void writeForwardingProgram(const std::filesystem::path& program, int port);

}  // namespace tolvex::test
