#pragma once

#include <QCoreApplication>
#include <QThread>

#include <stop_token>
#include <type_traits>
#include <utility>

#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Promise.hpp"

// Short jobs of the text system's workers on the main thread, which owns the clipboard.
namespace tolvex::MainJobs {

inline bool onMainThread() {
    const auto* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Runs a short job on the main thread and waits for its value; at once when already there.
template <class F>
auto onMain(F job, std::stop_token stop = {}) -> std::invoke_result_t<F&> {
    using T = std::invoke_result_t<F&>;
    if (onMainThread()) return job();
    if constexpr (std::is_void_v<T>) {
        Promise<bool> done;
        MainQueue::shared()->post([done, job = std::move(job)]() mutable {
            job();
            done.resolve(true);
        });
        done.wait(stop);
    } else {
        Promise<T> done;
        MainQueue::shared()->post([done, job = std::move(job)]() mutable { done.resolve(job()); });
        return done.wait(stop);
    }
}

}  // namespace tolvex::MainJobs
