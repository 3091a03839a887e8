#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/OnMain.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

// What every worker of the interpreter needs: the clock of its waits, the number of the run (`session`) it began
// under, its own cancellation, and a way back to the main thread that holds only while the service lives. `end`,
// which the service calls first when it goes, cancels and joins the workers; nothing posted runs after it.
class InterpreterRun {
public:
    InterpreterRun(Clock& clock, std::function<std::int64_t()> session) : clock_(clock), session_(std::move(session)) {}
    ~InterpreterRun() { end(); }
    InterpreterRun(const InterpreterRun&) = delete;
    InterpreterRun& operator=(const InterpreterRun&) = delete;

    Clock& clock() const { return clock_; }
    // The current run's number; main thread.
    std::int64_t session() const { return session_(); }

    // Starts `work` on a worker; it is cancelled and joined by `end`.
    void spawn(std::function<void(std::stop_token stop)> work);
    // Runs `work` on a worker that also stops when the returned source is asked to.
    std::stop_source launch(std::function<void(std::stop_token stop)> work);
    static void cancel(std::optional<std::stop_source>& task);
    // The workers that have not ended yet.
    std::size_t activeWorkers() const;
    void end();

    // Runs `job` on the main thread and waits for its value; none once the service is going.
    template <class Job>
    auto onMain(std::stop_token stop, Job job) const -> std::optional<std::invoke_result_t<Job&>> {
        return tolvex::onMain(life_, std::move(stop), [job = std::move(job)](Life&) mutable { return job(); });
    }
    // onMain() for work that has nothing left to do once the service is going: throws CancellationError then.
    template <class Job>
    auto onMainOrCancel(std::stop_token stop, Job job) const -> std::invoke_result_t<Job&> {
        return tolvex::onMainOrCancel(life_, std::move(stop), [job = std::move(job)](Life&) mutable { return job(); });
    }
    // A handle that tells whether the service still lives, for callbacks that other threads or objects may call late.
    std::weak_ptr<const void> life() const { return life_; }
    // Queues `job` on the main thread; it runs only while `life` holds.
    static void post(std::weak_ptr<const void> life, std::function<void()> job);

private:
    struct Life {};

    Clock& clock_;
    const std::function<std::int64_t()> session_;
    std::shared_ptr<Life> owner_ = std::make_shared<Life>();
    const std::weak_ptr<Life> life_ = owner_;  // read by workers while the service may be going
    std::vector<Task<void>> workers_;
};

}  // namespace tolvex
