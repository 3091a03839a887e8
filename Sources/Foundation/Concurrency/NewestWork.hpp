#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

#include "Concurrency/DroppedTasks.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

// Work done off the main thread for what the main thread shows now, such as a search for the query just typed: each
// start supersedes the work before it, which is asked to stop and let go of without waiting, and whose value is
// dropped. The newest value lands on the main queue, never after its owner is gone. Main thread only.
template <class T>
class NewestWork {
public:
    explicit NewestWork(std::shared_ptr<MainQueue> queue = MainQueue::shared()) : queue_(std::move(queue)) {}
    NewestWork(const NewestWork&) = delete;
    NewestWork& operator=(const NewestWork&) = delete;
    ~NewestWork() { cancel(); }

    // Runs `work` on a worker; `landed` gets its value on the main thread unless another start or a cancel came first.
    // Work that throws lands nothing.
    void start(std::function<T(std::stop_token)> work, std::function<void(T)> landed) {
        cancel();
        running_ = true;
        task_ = Task<void>::spawn([this, work = std::move(work), landed = std::move(landed), queue = queue_,
                                   wanted = std::weak_ptr<int>(generation_),
                                   generation = *generation_](std::stop_token stop) mutable {
            T value = work(stop);
            if (stop.stop_requested()) return;
            // The owner is alive and still wants this value exactly when its generation is the one started with;
            // both are read on the main thread, where the owner also goes.
            queue->post([this, value = std::move(value), landed = std::move(landed), wanted, generation]() mutable {
                const auto now = wanted.lock();
                if (!now || *now != generation) return;
                running_ = false;
                landed(std::move(value));
            });
        });
    }

    // Drops the running work and its value.
    void cancel() {
        ++*generation_;
        running_ = false;
        task_.cancel();
        droppedTasks::keep(std::move(task_));
        task_ = {};
    }

    // Whether a start's value is still to land.
    bool running() const { return running_; }

private:
    std::shared_ptr<MainQueue> queue_;
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
    Task<void> task_;
    bool running_ = false;
};

}  // namespace tolvex
