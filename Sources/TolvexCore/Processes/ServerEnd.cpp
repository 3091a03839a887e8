#include "Processes/ServerEnd.hpp"

#include <signal.h>

#include <unordered_set>

#include "Platform/Process.hpp"
#include "Processes/ProcessStamp.hpp"

namespace tolvex::ServerEnd {

SerialQueue& queue() {
    static SerialQueue shared;
    return shared;
}

bool killIfStillThere(pid_t pid, Clock::Duration after, SerialQueue& on) {
    auto stamped = ProcessStamp::family(pid);
    if (stamped.empty() || stamped.front().pid != pid) return false;
    on.asyncAfter(after, [stamped] {
        // Children born since the first look are included as long as the process itself is still the same.
        std::unordered_set<ProcessStamp> all(stamped.begin(), stamped.end());
        if (stamped.front().runs()) {
            for (const auto& stamp : ProcessStamp::family(stamped.front().pid)) all.insert(stamp);
        }
        // The server first: killed after its children, it could see them end and exit by itself in between.
        const auto kill = [](const ProcessStamp& stamp) {
            platform::Process::signalIf(
                stamp.pid, [&stamp] { return stamp.runs(); }, SIGKILL);
        };
        kill(stamped.front());
        for (const auto& stamp : all) {
            if (!(stamp == stamped.front())) kill(stamp);
        }
    });
    return true;
}

}  // namespace tolvex::ServerEnd
