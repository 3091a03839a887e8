#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "Concurrency/DroppedTasks.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

// A task whose one result any number of waiters share. The work always completes the result: with its value, or
// with nothing when it throws or is cancelled, so a waiter never has to tell a failure from a cancel. Copies are
// handles to the same work. When the last handle goes, the work is asked to stop and is joined on a thread of its
// own (`droppedTasks`), so dropping a handle never blocks (the main thread lets go of tasks this way).
template <class T>
class SharedTask {
public:
    SharedTask() = default;  // an empty handle: no work, done, and waiting answers nothing at once

    // Runs `work` as a Task; it takes the task's std::stop_token (or nothing) and returns T or std::optional<T>.
    template <class F>
    static SharedTask spawn(F&& work);

    // Blocks until the result is there; throws CancellationError when `stop` comes first.
    std::optional<T> wait(std::stop_token stop) const {
        if (!state_) return std::nullopt;
        return state_->result.wait(std::move(stop));
    }

    // Asks the work to stop and completes the result with nothing at once, unless it is already complete.
    void cancel() const {
        if (!state_) return;
        state_->task.cancel();
        state_->result.resolve(std::nullopt);
    }

    bool done() const { return !state_ || state_->result.isCompleted(); }

private:
    struct State {
        Promise<std::optional<T>> result;
        Task<void> task;

        ~State() {
            task.cancel();
            result.resolve(std::nullopt);
            droppedTasks::keep(std::move(task));
        }
    };

    std::shared_ptr<State> state_;
};

template <class T>
template <class F>
SharedTask<T> SharedTask<T>::spawn(F&& work) {
    using Work = std::decay_t<F>;
    SharedTask shared;
    shared.state_ = std::make_shared<State>();
    shared.state_->task =
        Task<void>::spawn([result = shared.state_->result, work = Work(std::forward<F>(work))](std::stop_token stop) {
            std::optional<T> value;
            try {
                if constexpr (std::is_invocable_v<Work&, std::stop_token>)
                    value = std::invoke(work, stop);
                else
                    value = std::invoke(work);
            } catch (...) {
                value.reset();
            }
            result.resolve(stop.stop_requested() ? std::nullopt : std::move(value));
        });
    return shared;
}

}  // namespace tolvex
