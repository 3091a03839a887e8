#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace tolvex {

// Tells of the system's memory pressure on a thread of its own, with no timer: through pressure-stall triggers on
// /proc/pressure/memory where the kernel lets us make them ("some" stall is a warning, "full" critical), else
// through the "high", "max" and "oom" counters of our cgroup's memory.events, watched with inotify. Stops and waits
// for its thread when destroyed.
class MemoryPressureWatch : public QObject {
    Q_OBJECT

public:
    using Record = std::function<void(bool critical)>;
    enum class Kind { trigger, cgroupEvents, none };

    ~MemoryPressureWatch() override;

    // Which source to use: triggers when one could be made, else the cgroup's events file when there is one.
    static Kind choose(bool triggerPossible, bool eventsFileExists);
    // The best source of this system, started; none (and one debug line) when there is no source.
    static std::unique_ptr<MemoryPressureWatch> start(Record record);
    // Watches `file` in the format of memory.events.
    static std::unique_ptr<MemoryPressureWatch> watchEvents(const std::filesystem::path& file, Record record);
    // The memory.events of the cgroup named in /proc/self/cgroup; none outside cgroup v2.
    static std::optional<std::filesystem::path> ownEventsFile();

private:
    MemoryPressureWatch(int wake, std::function<void(int wake)> loop);

    int wake_ = -1;  // an eventfd that ends the loop
    std::jthread thread_;
};

}  // namespace tolvex
