#pragma once

#include <QCoreApplication>
#include <QThread>

#include <stop_token>
#include <utility>

#include "Concurrency/OnMain.hpp"

// Short jobs of the text system's workers on the main thread, which owns the clipboard.
namespace tolvex::MainJobs {

inline bool onMainThread() {
    const auto* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Runs a short job on the main thread and waits for its value; at once when already there.
template <class F>
auto onMain(F job, std::stop_token stop = {}) {
    return tolvex::onMain(std::move(job), std::move(stop), onMainThread());
}

}  // namespace tolvex::MainJobs
