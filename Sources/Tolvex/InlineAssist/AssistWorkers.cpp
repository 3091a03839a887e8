#include "InlineAssist/AssistWorkers.hpp"

#include <algorithm>

#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"

namespace tolvex {

namespace {

// The work on a worker of its own, ended quietly by its cancellation.
Task<void> spawnWork(AssistWorkers::Work work) {
    return Task<void>::spawn([work = std::move(work)](std::stop_token stop) {
        try {
            work(stop);
        } catch (const CancellationError&) {
        }
    });
}

}  // namespace

AssistWorkers::~AssistWorkers() { retire(); }

void AssistWorkers::replace(Slot which, Work work) {
    cancel(which);
    std::erase_if(workers_, [](const Task<void>& worker) { return worker.done(); });
    slot(which) = spawnWork(std::move(work));
}

void AssistWorkers::cancel(Slot which) {
    Task<void>& held = slot(which);
    held.cancel();
    if (!held.done()) workers_.push_back(std::move(held));
    held = {};
}

void AssistWorkers::detach(Work work) { workers_.push_back(spawnWork(std::move(work))); }

void AssistWorkers::retire() {
    life_.reset();
    for (const Slot which : {Slot::restart, Slot::ghost, Slot::grammar, Slot::indicator, Slot::fix}) cancel(which);
    for (Task<void>& worker : workers_) worker.cancel();
    workers_.clear();
}

bool AssistWorkers::onMainIfLive(const std::weak_ptr<void>& life, std::stop_token stop, std::function<void()> job) {
    // The stop is asked on the main thread, so a job that finds none there still belongs to its slot.
    return onMain(
        [life, stop, job = std::move(job)] {
            if (stop.stop_requested() || life.expired()) return false;
            job();
            return true;
        },
        stop);
}

std::size_t AssistWorkers::busySlots() const {
    return std::ranges::count_if(slots_, [](const Task<void>& held) { return !held.done(); });
}

std::size_t AssistWorkers::ending() const {
    return std::ranges::count_if(workers_, [](const Task<void>& worker) { return !worker.done(); });
}

}  // namespace tolvex
