#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "Shell/QtMainQueue.hpp"

namespace tolvex {
namespace {

// Runs the event loop until `done` or two seconds have passed.
template <class Done>
bool spinUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(QtMainQueue, JobsFromWorkersRunOnTheMainThreadInPostingOrderWhenTheLoopRuns) {
    auto queue = std::make_shared<QtMainQueue>();
    std::vector<int> ran;
    std::vector<bool> onMain;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            queue->post([&, i] {
                ran.push_back(i);
                onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
            });
        }
    });
    worker.join();
    EXPECT_TRUE(ran.empty());  // nothing runs before the loop does

    ASSERT_TRUE(spinUntil([&] { return ran.size() == 50; }));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], i);
    for (bool main : onMain) EXPECT_TRUE(main);
}

TEST(QtMainQueue, JobsStillWaitingWhenTheQueueGoesAreDropped) {
    bool ran = false;
    {
        QtMainQueue queue;
        queue.post([&] { ran = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tolvex
