#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace tolvex::platform {

// One process-wide thread that waits on file descriptors (pipe ends, pidfds) with epoll and calls a callback each
// time one is ready. Callbacks run on that thread, one at a time, so they must be short and must not block.
// The thread blocks every signal: a write to a pipe whose reader is gone fails with EPIPE there instead of
// raising SIGPIPE in the app.
class FdWatcher {
public:
    using Id = std::uint64_t;
    enum class Event { readable, writable };

    // The watcher, started on first use and never stopped.
    static FdWatcher& shared();

    // Calls `callback` while `fd` is ready for `event` (level-triggered; a hang-up or an error counts as ready),
    // until unwatch(). The caller keeps `fd` open until unwatch() has returned.
    Id watch(int fd, Event event, std::function<void()> callback);

    // Ends the calls. Once it returns, the callback is not running on the watcher thread (unless unwatch() was
    // called from that very callback) and is never called again. Unknown or removed ids are ignored.
    void unwatch(Id id);

    // True on the watcher thread.
    bool isCurrent() const { return std::this_thread::get_id() == thread_; }

    FdWatcher(const FdWatcher&) = delete;
    FdWatcher& operator=(const FdWatcher&) = delete;

private:
    FdWatcher();
    void loop();

    struct Entry {
        int fd;
        std::shared_ptr<std::function<void()>> callback;
    };

    int epoll_ = -1;
    std::thread::id thread_;
    std::mutex mutex_;
    std::condition_variable dispatchEnded_;
    std::unordered_map<Id, Entry> entries_;
    Id nextId_ = 1;
    Id dispatching_ = 0;
};

}  // namespace tolvex::platform
