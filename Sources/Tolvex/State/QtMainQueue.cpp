#include "State/QtMainQueue.hpp"

#include <QCoreApplication>
#include <QThread>

#include <utility>

#include "State/ExceptionGuard.hpp"

namespace tolvex {

QtMainQueue::QtMainQueue() : receiver_(new QObject) {}

QtMainQueue::~QtMainQueue() {
    delete receiver_;  // with the jobs still waiting for it
}

void QtMainQueue::post(std::function<void()> job) {
    // A job that throws stopped half-way through its work: the guard decides what happens to the app.
    const auto run = [job = std::move(job)] {
        if (const auto error = catchException(job)) ExceptionGuard::jobFailed(error);
    };
    QMetaObject::invokeMethod(receiver_, run, Qt::QueuedConnection);
}

bool QtMainQueue::isMainThread() {
    const auto* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

}  // namespace tolvex
