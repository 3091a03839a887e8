#include "Processes/ServingCheck.hpp"

#include <memory>

#include "Platform/ProcessTable.hpp"
#include "Processes/PortListeners.hpp"

namespace tolvex {

namespace ProcessTable = platform::ProcessTable;

bool ServingCheck::operator()(int port, const platform::Process& process) {
    std::lock_guard lock(mutex_);
    if (!family_.empty() && family_.front().pid == process.pid() && familyServes(port, process, family_)) return true;
    family_ = familyOf(process);
    if (familyServes(port, process, family_)) return true;
    family_.clear();
    return false;
}

ServerPort::Check ServingCheck::make() {
    auto check = std::make_shared<ServingCheck>();
    return [check](int port, const platform::Process& process) { return (*check)(port, process); };
}

bool ServingCheck::familyServes(int port, const platform::Process& process, const std::vector<Member>& family) {
    if (family.empty() || !process.isRunning()) return false;
    std::vector<pid_t> pids;
    for (const auto& member : family) {
        const auto stat = ProcessTable::stat(member.pid);
        if (!stat || stat->startTicks != member.started || stat->state == 'T' || stat->state == 't') return false;
        pids.push_back(member.pid);
    }
    return PortListeners::heldOnlyBy(pids, port);
}

std::vector<ServingCheck::Member> ServingCheck::familyOf(const platform::Process& process) {
    std::vector<Member> family;
    for (pid_t pid : PortListeners::family(process.pid())) {
        if (const auto stat = ProcessTable::stat(pid)) family.push_back({pid, stat->startTicks});
    }
    return family;
}

}  // namespace tolvex
