#include "Shell/QtMainQueue.hpp"

#include <utility>

namespace tolvex {

QtMainQueue::QtMainQueue() : receiver_(new QObject) {}

QtMainQueue::~QtMainQueue() {
    delete receiver_;  // with the jobs still waiting for it
}

void QtMainQueue::post(std::function<void()> job) {
    QMetaObject::invokeMethod(receiver_, std::move(job), Qt::QueuedConnection);
}

}  // namespace tolvex
