#pragma once

#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

// Blocking calls for an owner that lives on the main thread: each runs on a worker of its own and its answer is
// handed to the main queue, where it is dropped once the owner is gone. Letting go of the owner asks the calls still
// running to stop and never waits for them. Main thread only, apart from the calls themselves.
class MainCalls {
public:
    explicit MainCalls(std::shared_ptr<MainQueue> main);
    ~MainCalls();
    MainCalls(const MainCalls&) = delete;
    MainCalls& operator=(const MainCalls&) = delete;

    // Runs `call(stop)` on a worker, then `then(answer)` on the main thread while the owner lives; `stop` is
    // requested when the owner goes.
    template <class Call, class Then>
    void run(Call call, Then then);

    // Waits `duration` on `clock`, then runs `then` on the main thread while the owner lives. A wait cut short by
    // `stop` counts as ended: `then` still runs, at once, so the caller's next check sees the stop.
    template <class Then>
    void after(Clock& clock, Clock::Duration duration, std::stop_token stop, Then then);

    // Calls and waits not yet answered.
    bool busy() const;

private:
    template <class Job>
    void spawn(Job job);

    std::shared_ptr<MainQueue> main_;
    std::shared_ptr<bool> alive_;  // read and cleared on the main thread only
    std::vector<Task<void>> tasks_;
};

template <class Job>
void MainCalls::spawn(Job job) {
    std::erase_if(tasks_, [](const Task<void>& task) { return task.done(); });
    tasks_.push_back(Task<void>::spawn(std::move(job)));
}

template <class Call, class Then>
void MainCalls::run(Call call, Then then) {
    spawn([main = main_, alive = alive_, call = std::move(call), then = std::move(then)](std::stop_token stop) mutable {
        auto answer = call(stop);
        main->post([alive, then = std::move(then), answer = std::move(answer)]() mutable {
            if (*alive) then(std::move(answer));
        });
    });
}

template <class Then>
void MainCalls::after(Clock& clock, Clock::Duration duration, std::stop_token stop, Then then) {
    spawn([main = main_, alive = alive_, &clock, duration, stop = std::move(stop),
           then = std::move(then)](std::stop_token ownerGone) mutable {
        std::stop_source either;
        std::stop_callback onStop(stop, [&either] { either.request_stop(); });
        std::stop_callback onGone(ownerGone, [&either] { either.request_stop(); });
        clock.waitUntil(clock.now() + duration, either.get_token());
        if (ownerGone.stop_requested()) return;
        main->post([alive, then = std::move(then)]() mutable {
            if (*alive) then();
        });
    });
}

}  // namespace tolvex
