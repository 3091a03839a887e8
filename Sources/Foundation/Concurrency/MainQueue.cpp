#include "Concurrency/MainQueue.hpp"

#include <mutex>
#include <stdexcept>

namespace tolvex {

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<MainQueue> queue;
};

Installed& installed() {
    static Installed value;
    return value;
}

}  // namespace

std::shared_ptr<MainQueue> MainQueue::shared() {
    auto& current = installed();
    std::lock_guard lock(current.mutex);
    if (!current.queue) throw std::logic_error("no main queue installed");
    return current.queue;
}

void MainQueue::install(std::shared_ptr<MainQueue> queue) {
    auto& current = installed();
    std::lock_guard lock(current.mutex);
    current.queue.swap(queue);  // the previous queue is released after the lock
}

}  // namespace tolvex
