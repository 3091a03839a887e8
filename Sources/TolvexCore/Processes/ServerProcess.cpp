#include "Processes/ServerProcess.hpp"

#include <csignal>

#include "Files/Crypto.hpp"
#include "Processes/ServerEnd.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex::ServerProcess {

std::string randomUuid() {
    std::string bytes = crypto::randomBytes(16);
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
    std::string hex = text::uppercased(crypto::hex(bytes));
    for (std::size_t at : {8u, 13u, 18u, 23u}) hex.insert(at, "-");
    return hex;
}

std::string bearerKey() { return randomUuid() + randomUuid(); }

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
