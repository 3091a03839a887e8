#pragma once

#include <memory>
#include <string>

#include "Platform/Process.hpp"

// What the managers of the local servers share about their child processes: the bearer key made at construction,
// the stop in three steps, and the status of a child that ended.
namespace tolvex::ServerProcess {

// Two random UUIDs joined with nothing between them (72 characters).
std::string bearerKey();

// When the process runs: arranges the forced kill of its family after 5 seconds if it is still the same, sends
// SIGTERM, then SIGCONT (a stopped server must run to act on SIGTERM). Returns at once; null does nothing.
void end(const std::shared_ptr<platform::Process>& process);

// How a process that has ended ended ("exit 1", "ended by SIGKILL"); "exit -1" while it runs.
std::string exitStatus(const platform::Process& process);

}  // namespace tolvex::ServerProcess
