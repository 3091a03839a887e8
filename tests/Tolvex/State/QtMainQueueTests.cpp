/*
 * Checks when and where a QtMainQueue runs its jobs. Worker threads post jobs or call onMain,
 * while the test body holds the main thread and turns the Qt event loop through spinUntil or
 * processEvents.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "Concurrency/OnMain.hpp"
#include "State/QtMainQueue.hpp"

namespace tolvex {
namespace {

// Runs the event loop until `done` or ten seconds have passed.
template <class Done>
bool spinUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10'000) QTest::qWait(1);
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
    // Joining before the loop turns means that the fifty posts are already made, so the empty
    // check is certain and only the jobs touch the vectors afterwards.
    worker.join();
    EXPECT_TRUE(ran.empty());  // nothing runs before the loop does

    ASSERT_TRUE(spinUntil([&] { return ran.size() == 50; }));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], i);
    for (bool main : onMain) EXPECT_TRUE(main);
}

TEST(QtMainQueue, OnMainRunsAtOnceOnTheMainThreadAndWaitsForItFromAWorker) {
    auto queue = std::make_shared<QtMainQueue>();
    MainQueue::install(queue);
    EXPECT_EQ(onMain([] { return 7; }, {}, QtMainQueue::isMainThread()), 7);  // queued, it would wait for itself

    bool workerOnMain = true;
    int fromWorker = 0;
    std::thread worker([&] {
        workerOnMain = QtMainQueue::isMainThread();
        fromWorker = onMain([] { return QtMainQueue::isMainThread() ? 8 : -1; }, {}, QtMainQueue::isMainThread());
    });
    // The loop must turn before the join: the worker is blocked in onMain until the main thread
    // runs its job. Zero means no answer yet, since the job gives 8 or -1.
    EXPECT_TRUE(spinUntil([&] { return fromWorker != 0; }));
    worker.join();
    MainQueue::install(nullptr);
    EXPECT_FALSE(workerOnMain);
    EXPECT_EQ(fromWorker, 8);
}

TEST(QtMainQueue, JobsStillWaitingWhenTheQueueGoesAreDropped) {
    bool ran = false;
    {
        QtMainQueue queue;
        queue.post([&] { ran = true; });
    }
    // A job that outlived its queue would set the flag here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tolvex
