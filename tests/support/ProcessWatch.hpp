#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Platform/Process.hpp"

namespace tolvex::test {

// Polls `condition` every few milliseconds until it holds or `limit` has passed; answers whether it held.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Whether the process has ended: no longer listed, or a zombie nobody has reaped yet.
bool processGone(pid_t pid);

// The processes this one started that still run (or wait to be reaped), by process id.
std::set<std::string> runningChildren();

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

}  // namespace tolvex::test
