/*
 * Keeps the interpreter's workers in one list, so that ending the run can cancel and join them
 * together. A job posted to the main thread runs if the life handle still holds at that moment.
 */
#include "InterpreterService/InterpreterRun.hpp"

#include <algorithm>

#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"

namespace tolvex {

void InterpreterRun::spawn(std::function<void(std::stop_token stop)> work) {
    std::erase_if(workers_, [](const Task<void>& worker) { return worker.done(); });
    workers_.push_back(Task<void>::spawn([work = std::move(work)](std::stop_token stop) {
        try {
            work(stop);
        } catch (const CancellationError&) {
        }
    }));
}

std::stop_source InterpreterRun::launch(std::function<void(std::stop_token stop)> work) {
    std::stop_source own;
    // The worker listens to two tokens, its own task's and the returned source's; a request on
    // either one stops the joined token that `work` sees.
    spawn([work = std::move(work), mine = own.get_token()](std::stop_token stop) {
        std::stop_source either;
        const std::stop_callback serviceGone(stop, [&] { either.request_stop(); });
        const std::stop_callback cancelled(mine, [&] { either.request_stop(); });
        work(either.get_token());
    });
    return own;
}

void InterpreterRun::cancel(std::optional<std::stop_source>& task) {
    if (task) task->request_stop();
    task.reset();
}

std::size_t InterpreterRun::activeWorkers() const {
    return std::ranges::count_if(workers_, [](const Task<void>& worker) { return !worker.done(); });
}

void InterpreterRun::end() {
    // Dropped before the workers are cancelled, so that a job still waiting in the main queue
    // finds no life and is skipped.
    owner_.reset();
    for (auto& worker : workers_) worker.cancel();
    workers_.clear();
}

void InterpreterRun::post(std::weak_ptr<const void> life, std::function<void()> job) {
    MainQueue::shared()->post([life = std::move(life), job = std::move(job)] {
        if (const auto alive = life.lock()) job();
    });
}

}  // namespace tolvex
