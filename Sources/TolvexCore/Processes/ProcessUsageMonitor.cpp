#include "Processes/ProcessUsageMonitor.hpp"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "Localization/NumberFormatter.hpp"
#include "Platform/MemoryMaps.hpp"
#include "Platform/ProcessTable.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex {
namespace {

namespace ProcessTable = platform::ProcessTable;

constexpr std::size_t argumentsLimit = 4096;

// Every argument followed by a space, at most argumentsLimit bytes of them.
std::string argumentsOf(pid_t pid) {
    std::string text = ProcessTable::commandLine(pid, argumentsLimit);
    std::replace(text.begin(), text.end(), '\0', ' ');
    return lossyUtf8(text);
}

std::uint64_t cpuNanosOf(const ProcessTable::Stat& stat) {
    static const auto nanosPerTick = 1'000'000'000ULL / static_cast<std::uint64_t>(ProcessTable::clockTicksPerSecond());
    return (stat.userTicks + stat.systemTicks) * nanosPerTick;
}

bool mapsModels(UsagePart part) {
    return part == UsagePart::whisper || part == UsagePart::llm || part == UsagePart::tts;
}

}  // namespace

ProcessUsageMonitor::ProcessUsageMonitor(const std::filesystem::path& modelsDir, Clock& clock)
    : modelsDir_(realPath(modelsDir.string()) + "/"), clock_(clock) {}

std::optional<UsageSample> ProcessUsageMonitor::sample() {
    const auto now = clock_.now();
    const auto gpu = gpuTimes();
    const auto previous = last_;
    const pid_t self = getpid();

    std::vector<Reading> readings;
    CpuTimes cpuNow;
    for (pid_t pid : tree(self)) {
        auto stat = ProcessTable::stat(pid);
        if (!stat) continue;  // gone, or not readable: it adds nothing anywhere
        const std::uint64_t nanos = cpuNanosOf(*stat);
        cpuNow[pid] = nanos;
        const auto part = UsageParts::of(ProcessTable::executablePath(pid), pid == self ? "" : argumentsOf(pid));
        readings.push_back({pid, nanos, part, memoryOf(pid, part, *stat, now)});
    }
    std::erase_if(kept_, [&](const auto& entry) { return !cpuNow.contains(entry.first); });
    last_ = Previous{now, std::move(cpuNow), gpu};
    if (!previous) return std::nullopt;
    return figures(readings, gpu, *previous, now, cores());
}

std::uint64_t ProcessUsageMonitor::memoryOf(pid_t pid, UsagePart part, const ProcessTable::Stat& stat,
                                            Clock::Instant now) {
    static const auto pageBytes = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const auto found = kept_.find(pid);
    if (found != kept_.end()) {
        const KeptMemory& kept = found->second;
        const std::uint64_t moved =
            std::max(kept.residentPages, stat.residentPages) - std::min(kept.residentPages, stat.residentPages);
        if (kept.startTicks == stat.startTicks && moved * pageBytes < memoryMoveBytes &&
            now - kept.readAt < memoryKeptFor)
            return kept.bytes;
    }
    const std::uint64_t bytes = readMemory(pid, part);
    kept_[pid] = KeptMemory{stat.startTicks, stat.residentPages, now, bytes};
    return bytes;
}

std::uint64_t ProcessUsageMonitor::readMemory(pid_t pid, UsagePart part) const {
    const bool server = mapsModels(part);
    const auto totals = platform::MemoryMaps::read(pid, server ? std::string_view(modelsDir_) : std::string_view());
    if (!totals) return 0;
    std::uint64_t bytes = totals->privateBytes + totals->swapBytes;
    // Model files: every clean resident page, minus those already counted as private.
    if (server) bytes += totals->prefixClean - totals->prefixPrivateClean;
    return bytes;
}

UsageSample ProcessUsageMonitor::figures(const std::vector<Reading>& readings, const CpuTimes& gpuNow,
                                         const Previous& previous, Clock::Instant now, int cores) {
    const double interval = std::max(
        1.0, static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - previous.at).count()));
    std::map<UsagePart, UsageSample::Part> totals;
    for (const auto& reading : readings) {
        const auto before = previous.cpu.find(reading.pid);
        const std::uint64_t cpuBefore = std::min(before == previous.cpu.end() ? 0 : before->second, reading.cpuNanos);
        const double cpu = static_cast<double>(reading.cpuNanos - cpuBefore) / interval * 100.0 / cores;
        double gpu = 0;
        const auto gpuCurrent = gpuNow.find(reading.pid);
        const auto gpuBefore = previous.gpu.find(reading.pid);
        if (gpuCurrent != gpuNow.end() && gpuBefore != previous.gpu.end()) {
            const auto used = gpuCurrent->second - std::min(gpuBefore->second, gpuCurrent->second);
            gpu = static_cast<double>(used) / interval * 100.0;
        }
        auto& total = totals.try_emplace(reading.part, UsageSample::Part{reading.part}).first->second;
        total.cpu += cpu;
        total.gpu += gpu;
        total.memoryBytes += reading.memoryBytes;
    }
    UsageSample sample;
    for (auto& [part, total] : totals) {
        total.gpu = std::min(total.gpu, 100.0);
        sample.parts.push_back(total);
        sample.cpu += total.cpu;
        sample.gpu += total.gpu;
        sample.memoryBytes += total.memoryBytes;
    }
    sample.gpu = std::min(sample.gpu, 100.0);
    std::stable_sort(sample.parts.begin(), sample.parts.end(),
                     [](const auto& a, const auto& b) { return a.memoryBytes > b.memoryBytes; });
    return sample;
}

int ProcessUsageMonitor::cores() {
    static const int count = [] {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 1 ? static_cast<int>(online) : 1;
    }();
    return count;
}

std::string ProcessUsageMonitor::formatPercent(double value, std::string_view localeTag) {
    const double shown = value > 0 ? value : 0;  // NaN too
    NumberFormatter formatter(localeTag);
    formatter.fractionDigits(0, value < 9.95 ? 1 : 0);
    if (auto text = formatter.format(shown)) return *text;
    return std::to_string(std::llround(shown));
}

std::string ProcessUsageMonitor::realPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return path;
    return resolved;
}

std::vector<pid_t> ProcessUsageMonitor::tree(pid_t pid) {
    std::vector<pid_t> list{pid};
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (pid_t child : ProcessTable::children(list[i])) list.push_back(child);
    }
    return list;
}

std::optional<std::uint64_t> ProcessUsageMonitor::treeCpuNanos(pid_t pid) {
    const auto root = ProcessTable::stat(pid);
    if (!root) return std::nullopt;
    std::uint64_t nanos = cpuNanosOf(*root);
    const auto all = tree(pid);
    for (auto descendant = all.begin() + 1; descendant != all.end(); ++descendant)
        if (const auto stat = ProcessTable::stat(*descendant)) nanos += cpuNanosOf(*stat);
    return nanos;
}

ProcessUsageMonitor::CpuTimes ProcessUsageMonitor::gpuTimes() { return {}; }

std::uint64_t ProcessUsageMonitor::mappedFileBytes(pid_t pid, std::string_view prefix) {
    const auto totals = platform::MemoryMaps::read(pid, prefix);
    return totals ? totals->prefixClean : 0;
}

}  // namespace tolvex
