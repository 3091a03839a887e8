#include "Concurrency/DroppedTasks.hpp"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>

namespace tolvex::droppedTasks {

namespace {

struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t count = 0;  // guarded by mutex
};

// Never destroyed: a joining thread may still report its end while the program's statics go.
Running& running() {
    static auto* shared = new Running;
    return *shared;
}

}  // namespace

void keep(Task<void> task) {
    if (task.done()) return;
    auto& shared = running();
    {
        const std::lock_guard held(shared.mutex);
        ++shared.count;
    }
    std::thread([task = std::move(task), &shared]() mutable {
        task = {};  // joins
        const std::lock_guard held(shared.mutex);
        --shared.count;
        shared.ended.notify_all();
    }).detach();
}

bool waitForAll(std::chrono::milliseconds limit) {
    auto& shared = running();
    std::unique_lock held(shared.mutex);
    return shared.ended.wait_for(held, limit, [&] { return shared.count == 0; });
}

}  // namespace tolvex::droppedTasks
