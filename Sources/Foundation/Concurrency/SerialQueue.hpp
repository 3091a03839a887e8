#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Outcome.hpp"
#include "Concurrency/Promise.hpp"

namespace tolvex {

// One worker thread that runs jobs one at a time, in order: jobs posted with async() run in posting order; a
// delayed job runs once its delay has passed on the queue's clock, ordered by the time it became due.
// Jobs run with a default TaskContext and must not throw (an escaping exception ends the program).
//
// Destruction stops accepting jobs (later posts are dropped), runs the jobs already posted with async(), lets the
// running job finish, drops delayed jobs that have not started, and joins the worker. Do not destroy a queue
// from one of its own jobs.
class SerialQueue {
    struct State;

public:
    // Handle to a delayed job. Dropping the handle does not cancel the job.
    class DelayedJob {
    public:
        DelayedJob() = default;
        // Keeps the job from running; answers false when it has started already (or was cancelled or dropped).
        bool cancel();

    private:
        friend class SerialQueue;
        DelayedJob(std::weak_ptr<State> state, std::uint64_t sequence, Clock::Instant due);

        std::weak_ptr<State> state_;
        std::uint64_t sequence_ = 0;
        Clock::Instant due_;
    };

    // `clock` times the delayed jobs and must outlive the queue.
    explicit SerialQueue(Clock& clock = Clock::real());
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);
    DelayedJob asyncAfter(Clock::Duration delay, std::function<void()> job);

    // Runs `job` on the queue, waits for it, and returns its value or rethrows its exception. Called from one of
    // the queue's own jobs, it runs `job` at once (waiting would deadlock). Throws CancellationError when the
    // queue is shutting down.
    template <class F>
    auto sync(F&& job) -> std::invoke_result_t<F&>;

    // True on the queue's worker thread.
    bool isCurrent() const;

private:
    // Adds a job due at now + delay; nullopt when the queue no longer accepts jobs.
    std::optional<DelayedJob> add(std::function<void()> job, Clock::Duration delay, bool delayed);
    static void run(State& state);

    std::shared_ptr<State> state_;
    std::jthread worker_;
};

template <class F>
auto SerialQueue::sync(F&& job) -> std::invoke_result_t<F&> {
    using T = std::invoke_result_t<F&>;
    if (isCurrent()) return std::invoke(job);
    detail::Outcome<T> outcome;
    Promise<void> ran;
    auto accepted = add(
        [&outcome, &job, ran]() mutable {
            outcome.capture([&]() -> T { return std::invoke(job); });
            ran.resolve();
        },
        Clock::Duration::zero(), false);
    if (!accepted) throw CancellationError();
    ran.wait({});
    return outcome.take();
}

}  // namespace tolvex
