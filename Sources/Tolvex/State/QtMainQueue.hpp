#pragma once

#include <QObject>

#include "Concurrency/MainQueue.hpp"

namespace tolvex {

// The app's main queue: each job becomes a queued call on the Qt event loop of the thread that made the queue
// (the main thread), so jobs run in posting order while the loop runs. An exception that escapes a job goes to
// ExceptionGuard::jobFailed. Posting is safe from any thread; the queue is made and destroyed on the main thread.
class QtMainQueue final : public MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;

    void post(std::function<void()> job) override;
    // Whether the caller is on the thread of the Qt application (false before there is one).
    static bool isMainThread();

private:
    QObject* receiver_;  // the target of the queued calls
};

}  // namespace tolvex
