#include "Processes/EngineThreads.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "App/DebugEnvironment.hpp"

namespace tolvex::EngineThreads {

namespace {

// The whole-number contents of one topology file; none when it is missing or holds no number.
std::optional<long> topologyNumber(const std::filesystem::path& file) {
    std::ifstream stream(file);
    long value = 0;
    if (!(stream >> value)) return std::nullopt;
    return value;
}

std::optional<int> forcedThreads(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

}  // namespace

int countFor(int processors, int cores) { return std::max(1, std::min(processors - 1, cores)); }

cpu_set_t usableSet() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return set;
    CPU_ZERO(&set);
    const unsigned online = std::clamp(std::thread::hardware_concurrency(), 1u, unsigned{CPU_SETSIZE});
    for (unsigned cpu = 0; cpu < online; ++cpu) CPU_SET(cpu, &set);
    return set;
}

int physicalCores(const cpu_set_t& set, const std::filesystem::path& root) {
    const auto cpus = root / "sys/devices/system/cpu";
    std::set<std::pair<long, long>> cores;
    int unread = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set)) continue;
        const auto topology = cpus / ("cpu" + std::to_string(cpu)) / "topology";
        const auto package = topologyNumber(topology / "physical_package_id");
        const auto core = topologyNumber(topology / "core_id");
        if (package && core)
            cores.emplace(*package, *core);
        else
            ++unread;
    }
    return std::max(1, static_cast<int>(cores.size()) + unread);
}

int count() {
    if (const auto text = DebugEnvironment::value(overrideVariable))
        if (const auto forced = forcedThreads(*text)) return *forced;
    const cpu_set_t set = usableSet();
    return countFor(CPU_COUNT(&set), physicalCores(set));
}

}  // namespace tolvex::EngineThreads
