#include "Processes/EngineThreads.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <ranges>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "App/DebugEnvironment.hpp"
#include "Files/FileBytes.hpp"

namespace tolvex::EngineThreads {

namespace {

// The whole-number contents of one topology file; none when it is missing or holds no number.
std::optional<long> topologyNumber(const std::filesystem::path& file) {
    std::ifstream stream(file);
    long value = 0;
    if (!(stream >> value)) return std::nullopt;
    return value;
}

// The whole of `text` as a number of type T; none when it holds anything else.
template <typename T>
std::optional<T> wholeNumber(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int> forcedThreads(const std::string& text) {
    const auto value = wholeNumber<int>(text);
    if (!value || *value < 1) return std::nullopt;
    return value;
}

// One processor's ticks since boot: those it spent idle or waiting for input and output, and all of them.
struct Ticks {
    unsigned long long idle = 0;
    unsigned long long total = 0;
};

// The fields of a line separated by spaces.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (const auto field : std::views::split(line, ' '))
        if (!field.empty()) fields.emplace_back(field.begin(), field.end());
    return fields;
}

// The processor's number of a "cpuN" field; none for the line of all processors ("cpu") and any other line.
std::optional<int> processorOf(std::string_view field) {
    if (!field.starts_with("cpu")) return std::nullopt;
    return wholeNumber<int>(field.substr(3));
}

// The ticks of a "cpuN" line's counters: user, nice, system, idle, iowait, irq, softirq and steal (older kernels
// give fewer; the guest times that follow are already part of user and nice). None when one is not a number.
std::optional<Ticks> ticksOf(const std::vector<std::string_view>& counters) {
    constexpr std::size_t idle = 3, iowait = 4, counted = 8;
    if (counters.size() <= idle) return std::nullopt;
    Ticks ticks;
    for (std::size_t at = 0; at < counters.size(); ++at) {
        const auto value = wholeNumber<unsigned long long>(counters[at]);
        if (!value) return std::nullopt;
        if (at >= counted) continue;
        ticks.total += *value;
        if (at == idle || at == iowait) ticks.idle += *value;
    }
    return ticks;
}

// Each processor's ticks in a /proc/stat text; none when one of its processor lines is damaged.
std::optional<std::map<int, Ticks>> processorTicks(std::string_view text) {
    std::map<int, Ticks> processors;
    for (const auto line : std::views::split(text, '\n')) {
        const auto fields = fieldsOf(std::string_view(line.begin(), line.end()));
        const auto processor = fields.empty() ? std::nullopt : processorOf(fields.front());
        if (!processor) continue;
        const auto ticks = ticksOf({fields.begin() + 1, fields.end()});
        if (!ticks) return std::nullopt;
        processors[*processor] = *ticks;
    }
    return processors;
}

// The share of the time between two readings that a processor was idle; none when its ticks did not advance.
std::optional<double> idleShare(const Ticks& before, const Ticks& after) {
    if (after.total <= before.total || after.idle < before.idle) return std::nullopt;
    const double share = double(after.idle - before.idle) / double(after.total - before.total);
    return std::min(share, 1.0);
}

// /proc/stat holds a line of a few hundred bytes per processor: a megabyte is room for thousands of them, and
// anything longer (or not a regular file) is not the kernel's.
std::optional<std::string> readStat(const std::filesystem::path& file) { return readSmallFile(file, 1 << 20); }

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

int mostThreads() {
    const cpu_set_t set = usableSet();
    return countFor(CPU_COUNT(&set), physicalCores(set));
}

int idleCount(std::string_view before, std::string_view after, const cpu_set_t& set, int most) {
    const auto first = processorTicks(before);
    const auto second = processorTicks(after);
    if (!first || !second) return most;
    double idle = 0;
    bool measured = false;
    for (const auto& [processor, ticks] : *second) {
        const auto earlier = first->find(processor);
        if (processor < 0 || processor >= CPU_SETSIZE || !CPU_ISSET(processor, &set) || earlier == first->end())
            continue;
        const auto share = idleShare(earlier->second, ticks);
        if (!share) continue;
        idle += *share;
        measured = true;
    }
    if (!measured) return most;
    return std::max(1, std::min(most, static_cast<int>(std::lround(idle)) - 1));
}

int idleCountNow(const cpu_set_t& set, int most, const std::filesystem::path& root, std::chrono::milliseconds watch) {
    const auto stat = root / "proc/stat";
    const auto before = readStat(stat);
    if (!before) return most;
    std::this_thread::sleep_for(watch);
    const auto after = readStat(stat);
    if (!after) return most;
    return idleCount(*before, *after, set, most);
}

namespace {

// The count the development switch sets, when it is set to one.
std::optional<int> overridden() {
    const auto text = DebugEnvironment::value(overrideVariable);
    return text ? forcedThreads(*text) : std::nullopt;
}

}  // namespace

int count() {
    if (const auto forced = overridden()) return *forced;
    return idleCountNow(usableSet(), mostThreads());
}

int voiceCount() { return overridden().value_or(mostThreads()); }

}  // namespace tolvex::EngineThreads
