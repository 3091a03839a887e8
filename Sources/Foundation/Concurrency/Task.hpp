#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

#include "Concurrency/Outcome.hpp"
#include "Concurrency/TaskContext.hpp"

namespace tolvex {

// A piece of work running on its own thread. The handle owns the thread: destroying (or move-assigning over) a
// task requests stop and waits for the work to end, so no work outlives its handle.
template <class T>
class Task {
public:
    Task() = default;  // an empty handle: no work; done() is true, get() throws

    // Runs `work` on a new thread that starts with a copy of the caller's TaskContext. `work` takes the task's
    // std::stop_token (or no argument) and returns something convertible to T (nothing when T is void).
    template <class F>
    static Task spawn(F&& work);

    // Waits for the work to end, then returns its value or rethrows its exception. Callable once: the result is
    // handed over, and a second call throws std::logic_error.
    T get();

    // Asks the work to stop through its stop_token; the work decides when to end.
    void cancel() { thread_.request_stop(); }
    std::stop_token stopToken() const { return thread_.get_stop_token(); }

    // True once the work has ended (get() will not block).
    bool done() const { return !state_ || state_->finished.load(std::memory_order_acquire); }

private:
    struct State {
        detail::Outcome<T> outcome;  // written by the task's thread before it sets `finished`
        std::atomic<bool> finished{false};
    };

    Task(std::shared_ptr<State> state, std::jthread thread) : state_(std::move(state)), thread_(std::move(thread)) {}

    std::shared_ptr<State> state_;
    std::jthread thread_;  // declared last so it is joined first
};

template <class T>
template <class F>
Task<T> Task<T>::spawn(F&& work) {
    using Work = std::decay_t<F>;
    constexpr bool takesStop = std::is_invocable_v<Work&, std::stop_token>;
    static_assert(takesStop || std::is_invocable_v<Work&>, "work must take a std::stop_token or nothing");
    using Result = std::conditional_t<takesStop, std::invoke_result<Work&, std::stop_token>, std::invoke_result<Work&>>;
    static_assert(
        std::is_void_v<T> ? std::is_void_v<typename Result::type> : std::is_convertible_v<typename Result::type, T>,
        "work's result does not match the task's type");

    auto state = std::make_shared<State>();
    std::jthread thread(
        [state, context = TaskContext::current(), work = Work(std::forward<F>(work))](std::stop_token stop) mutable {
            TaskContext::Scope scope(std::move(context));
            state->outcome.capture([&]() -> T {
                if constexpr (takesStop)
                    return std::invoke(work, std::move(stop));
                else
                    return std::invoke(work);
            });
            state->finished.store(true, std::memory_order_release);
        });
    return Task(std::move(state), std::move(thread));
}

template <class T>
T Task<T>::get() {
    if (!state_) throw std::logic_error("Task::get on an empty task or a second time");
    thread_.join();
    auto state = std::move(state_);
    return state->outcome.take();
}

}  // namespace tolvex
