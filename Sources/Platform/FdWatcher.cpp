#include "Platform/FdWatcher.hpp"

#include <signal.h>
#include <sys/epoll.h>

#include <cerrno>
#include <system_error>

namespace tolvex::platform {

FdWatcher& FdWatcher::shared() {
    // Never destroyed: the thread may still be waiting while the program exits.
    static FdWatcher* watcher = new FdWatcher();
    return *watcher;
}

FdWatcher::FdWatcher() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) throw std::system_error(errno, std::system_category(), "epoll_create1");
    // The new thread inherits the mask in force when it is created: every signal blocked.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread thread([this] { loop(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    thread_ = thread.get_id();
    thread.detach();
}

FdWatcher::Id FdWatcher::watch(int fd, Event event, std::function<void()> callback) {
    std::lock_guard lock(mutex_);
    const Id id = nextId_++;
    epoll_event registration{};
    registration.events = event == Event::readable ? EPOLLIN : EPOLLOUT;
    registration.data.u64 = id;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &registration) != 0)
        throw std::system_error(errno, std::system_category(), "epoll_ctl");
    entries_.emplace(id, Entry{fd, std::make_shared<std::function<void()>>(std::move(callback))});
    return id;
}

void FdWatcher::unwatch(Id id) {
    std::unique_lock lock(mutex_);
    auto entry = entries_.find(id);
    if (entry == entries_.end()) return;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, entry->second.fd, nullptr);
    entries_.erase(entry);
    if (!isCurrent()) dispatchEnded_.wait(lock, [&] { return dispatching_ != id; });
}

void FdWatcher::loop() {
    epoll_event events[32];
    for (;;) {
        const int count = epoll_wait(epoll_, events, 32, -1);
        for (int i = 0; i < count; ++i) {
            std::shared_ptr<std::function<void()>> callback;
            {
                std::lock_guard lock(mutex_);
                auto entry = entries_.find(events[i].data.u64);
                if (entry == entries_.end()) continue;  // removed after epoll_wait returned
                callback = entry->second.callback;
                dispatching_ = entry->first;
            }
            (*callback)();
            {
                std::lock_guard lock(mutex_);
                dispatching_ = 0;
            }
            dispatchEnded_.notify_all();
        }
    }
}

}  // namespace tolvex::platform
