/*
 * Reports memory pressure from a thread of its own, using kernel stall triggers when both can be
 * opened and otherwise the counters of the process's own cgroup. Either source ends up in the same
 * poll loop, which sleeps until a descriptor fires or the destructor signals the wake descriptor.
 * The record callback runs on that thread, with true for critical pressure. The thread's loop
 * closes the source descriptors, and the destructor closes the wake descriptor.
 */
#include "Shell/MemoryPressureWatch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tolvex {

namespace {

constexpr const char* pressureFile = "/proc/pressure/memory";
// Stall within a 2 s window (unprivileged triggers need a multiple of 2 s): some tasks stalled is a warning, all
// of them a critical pressure.
constexpr const char* warningTrigger = "some 200000 2000000";
// Both numbers are microseconds: 100 ms of full stall within 2 s is critical, while the warning
// needs 200 ms of partial stall.
constexpr const char* criticalTrigger = "full 100000 2000000";

// A pressure-stall trigger, or -1 when the kernel refuses it (before Linux 6.4 without privileges).
int openTrigger(const char* trigger) {
    const int fd = ::open(pressureFile, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    const std::string text(trigger);
    // The kernel keeps a trigger for as long as its descriptor stays open, so the descriptor
    // itself is handed back. The length includes the terminating zero.
    if (::write(fd, text.c_str(), text.size() + 1) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads pairs of a name and a number up to the first that does not parse; an unreadable file gives
// an empty map.
std::map<std::string, long long> counters(const std::filesystem::path& file) {
    std::map<std::string, long long> values;
    std::ifstream in(file);
    std::string name;
    long long value = 0;
    while (in >> name >> value) values[name] = value;
    return values;
}

// Waits on the descriptors until `wake` is signalled; `ready` gets the index of each descriptor that fired.
void pollUntilWoken(int wake, const std::vector<int>& fds, short events,
                    const std::function<void(std::size_t)>& ready) {
    std::vector<pollfd> polled{{wake, POLLIN, 0}};
    for (const int fd : fds) polled.push_back({fd, events, 0});
    while (::poll(polled.data(), polled.size(), -1) >= 0 || errno == EINTR) {
        if (polled[0].revents) return;
        for (std::size_t i = 1; i < polled.size(); ++i) {
            // An error state would make every later poll return at once, so the loop ends here
            // instead of spinning.
            if (polled[i].revents & (POLLERR | POLLNVAL)) return;
            // Slot 0 is the wake descriptor, so slot 1 is the caller's index 0.
            if (polled[i].revents) ready(i - 1);
        }
    }
}

}  // namespace

MemoryPressureWatch::MemoryPressureWatch(int wake, std::function<void(int)> loop)
    : wake_(wake), thread_([wake, loop = std::move(loop)] { loop(wake); }) {}

MemoryPressureWatch::~MemoryPressureWatch() {
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    // The join comes before the close, since the thread polls the wake descriptor until it ends.
    if (thread_.joinable()) thread_.join();
    ::close(wake_);
}

MemoryPressureWatch::Kind MemoryPressureWatch::choose(bool triggerPossible, bool eventsFileExists) {
    if (triggerPossible) return Kind::trigger;
    return eventsFileExists ? Kind::cgroupEvents : Kind::none;
}

std::optional<std::filesystem::path> MemoryPressureWatch::ownEventsFile() {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        // The `0::` entry is the cgroup v2 one. Dropping four characters also removes the leading
        // slash, which would otherwise make the path absolute and replace `/sys/fs/cgroup`:
        // `0::/a/b` becomes `/sys/fs/cgroup/a/b/memory.events`.
        if (!line.starts_with("0::")) continue;
        const auto file = std::filesystem::path("/sys/fs/cgroup") / line.substr(4) / "memory.events";
        std::error_code error;
        if (std::filesystem::exists(file, error)) return file;
    }
    return std::nullopt;
}

std::unique_ptr<MemoryPressureWatch> MemoryPressureWatch::start(Record record) {
    const int warning = openTrigger(warningTrigger);
    // The critical trigger is tried only once the warning one is open, so a valid critical
    // descriptor means that both are.
    const int critical = warning >= 0 ? openTrigger(criticalTrigger) : -1;
    if (warning >= 0 && critical < 0) ::close(warning);
    const auto events = ownEventsFile();
    switch (choose(critical >= 0, events.has_value())) {
        case Kind::trigger: {
            const int wake = ::eventfd(0, EFD_CLOEXEC);
            return std::unique_ptr<MemoryPressureWatch>(
                new MemoryPressureWatch(wake, [warning, critical, record = std::move(record)](int woken) {
                    // Index 1 is the critical trigger by its place in this list; the order must
                    // stay.
                    pollUntilWoken(woken, {warning, critical}, POLLPRI, [&](std::size_t index) { record(index == 1); });
                    ::close(warning);
                    ::close(critical);
                }));
        }
        case Kind::cgroupEvents:
            return watchEvents(*events, std::move(record));
        case Kind::none:
            break;
    }
    std::fprintf(stderr, "Tolvex: no source of memory-pressure reports on this system\n");
    return nullptr;
}

std::unique_ptr<MemoryPressureWatch> MemoryPressureWatch::watchEvents(const std::filesystem::path& file,
                                                                      Record record) {
    const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify < 0 || ::inotify_add_watch(notify, file.c_str(), IN_MODIFY) < 0) {
        if (notify >= 0) ::close(notify);
        return nullptr;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    // The counters as they stand now: only a rise after the watch began counts.
    auto loop = [notify, file, last = counters(file), record = std::move(record)](int woken) mutable {
        pollUntilWoken(woken, {notify}, POLLIN, [&](std::size_t) {
            char buffer[4096];
            // Empties the queue, or the next poll would fire again for the same events. The
            // descriptor is non-blocking, so the last read fails instead of waiting.
            while (::read(notify, buffer, sizeof buffer) > 0) {
            }
            const auto now = counters(file);
            // A counter absent from the last reading counts as 0. The gravest rise wins: if `high`
            // goes from 3 to 5 and `max` from 0 to 1, one critical report is made and no warning.
            const auto rose = [&](const char* name) { return now.contains(name) && now.at(name) > last[name]; };
            if (rose("max") || rose("oom"))
                record(true);
            else if (rose("high"))
                record(false);
            last = now;
        });
        ::close(notify);
    };
    return std::unique_ptr<MemoryPressureWatch>(new MemoryPressureWatch(wake, std::move(loop)));
}

}  // namespace tolvex
