#include "Processes/ServerProcess.hpp"

#include <csignal>

#include "Files/Crypto.hpp"
#include "Processes/ServerEnd.hpp"

namespace tolvex::ServerProcess {

std::string bearerKey() { return crypto::randomUuid() + crypto::randomUuid(); }

void end(const std::shared_ptr<platform::Process>& process) {
    if (!process || !process->isRunning()) return;
    ServerEnd::killIfStillThere(process->pid(), std::chrono::seconds(5));
    process->terminate();
    process->signal(SIGCONT);
}

std::string exitStatus(const platform::Process& process) {
    // Ended but perhaps not reaped yet: the wait is short.
    if (process.isRunning()) return platform::Process::Termination{platform::Process::Reason::exit, -1}.description();
    return process.waitUntilExit().description();
}

}  // namespace tolvex::ServerProcess
