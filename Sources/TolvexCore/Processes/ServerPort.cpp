#include "Processes/ServerPort.hpp"

#include <algorithm>
#include <ostream>

#include "Processes/PortListeners.hpp"
#include "Processes/ServingCheck.hpp"

namespace tolvex::ServerPort {

Wait awaitListener(int port, const platform::Process& child, Clock::Instant until, std::stop_token stop, Clock& clock) {
    for (int round = 0;; ++round) {
        if (!child.isRunning()) return PortListeners::isHeld(port) ? Wait::taken : Wait::exited;
        const bool familyListens = PortListeners::anyListens(PortListeners::family(child.pid()), port);
        if (round == 0 || familyListens || round % fullCheckEvery == 0) {
            if (auto found = owner(port, child.pid())) return *found;
        }
        if (clock.now() > until) return Wait::timeout;
        clock.sleepFor(pause, stop);
    }
}

std::optional<Wait> owner(int port, pid_t child) {
    const auto listeners = PortListeners::listeners(port);
    // A listener whose holder we may not look at is never the child's: our own children can always be read.
    if (listeners.unseen) return Wait::taken;
    if (listeners.pids.empty()) return std::nullopt;
    const bool allOwn = std::all_of(listeners.pids.begin(), listeners.pids.end(),
                                    [child](pid_t pid) { return PortListeners::descends(pid, child); });
    return allOwn ? Wait::own : Wait::taken;
}

bool stillServes(int port, const platform::Process& process) { return ServingCheck()(port, process); }

std::ostream& operator<<(std::ostream& out, Wait wait) {
    switch (wait) {
        case Wait::own:
            return out << "own";
        case Wait::taken:
            return out << "taken";
        case Wait::exited:
            return out << "exited";
        case Wait::timeout:
            return out << "timeout";
    }
    return out << "Wait " << int(wait);
}

}  // namespace tolvex::ServerPort
