#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"
#include "Net/RequestLimiter.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// The names of the requests whose work has started, in that order.
class StartLog {
public:
    void add(const std::string& name) {
        std::lock_guard lock(mutex_);
        names_.push_back(name);
    }
    std::vector<std::string> names() const {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
};

// A request on its own task whose work notes its start and then runs until the test finishes it.
class HeldRequest {
public:
    HeldRequest(RequestLimiter& limiter, RequestPriority priority, std::string name, StartLog& log,
                bool failing = false) {
        task_ = Task<void>::spawn(
            [&limiter, priority, name, &log, failing, started = started_, finish = finish_](std::stop_token stop) {
                limiter.run(
                    priority,
                    [&] {
                        log.add(name);
                        started.resolve();
                        finish.wait({});
                        if (failing) throw std::runtime_error("request failed");
                    },
                    stop);
            });
    }

    // Lets the work end, so that a failing test does not leave the task waiting.
    ~HeldRequest() { finish_.resolve(); }

    void waitStarted() const { started_.wait({}); }
    bool started() const { return started_.isCompleted(); }
    void finish() const { finish_.resolve(); }
    void cancel() { task_.cancel(); }
    void get() { task_.get(); }

private:
    Promise<void> started_;
    Promise<void> finish_;
    Task<void> task_;
};

void waitForPending(const RequestLimiter& limiter, std::size_t count) {
    for (int tries = 0; limiter.pending() != count && tries < 10000; ++tries) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(limiter.pending(), count);
}

TEST(RequestPriority, HasTheRawValuesZeroToTwo) {
    EXPECT_EQ(requestPriority(0), RequestPriority::user);
    EXPECT_EQ(requestPriority(1), RequestPriority::completion);
    EXPECT_EQ(requestPriority(2), RequestPriority::proofread);
    EXPECT_EQ(requestPriority(3), std::nullopt);
    EXPECT_EQ(requestPriority(-1), std::nullopt);
}

TEST(RequestLimiter, ServesWaitersByPriorityThenByArrival) {
    RequestLimiter limiter(2);
    StartLog log;
    HeldRequest first(limiter, RequestPriority::proofread, "first", log);
    first.waitStarted();
    HeldRequest second(limiter, RequestPriority::proofread, "second", log);
    second.waitStarted();

    HeldRequest proofread(limiter, RequestPriority::proofread, "proofread", log);
    waitForPending(limiter, 1);
    HeldRequest completion(limiter, RequestPriority::completion, "completion", log);
    waitForPending(limiter, 2);
    HeldRequest user(limiter, RequestPriority::user, "user", log);
    waitForPending(limiter, 3);
    HeldRequest laterCompletion(limiter, RequestPriority::completion, "later completion", log);
    waitForPending(limiter, 4);

    first.finish();
    user.waitStarted();
    second.finish();
    completion.waitStarted();
    user.finish();
    laterCompletion.waitStarted();
    completion.finish();
    proofread.waitStarted();
    laterCompletion.finish();
    proofread.finish();
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{"first", "second", "user", "completion", "later completion", "proofread"}));
    EXPECT_EQ(limiter.pending(), 0u);
}

TEST(RequestLimiter, RunsAtOnceWhileASlotIsFreeAndReturnsTheValue) {
    RequestLimiter limiter(2);
    StartLog log;
    HeldRequest running(limiter, RequestPriority::user, "running", log);
    running.waitStarted();
    EXPECT_EQ(limiter.run(RequestPriority::proofread, [] { return std::string("answer"); }, {}), "answer");
    running.finish();
}

TEST(RequestLimiter, TreatsALimitBelowOneAsOne) {
    for (int limit : {0, -3}) {
        RequestLimiter limiter(limit);
        StartLog log;
        HeldRequest running(limiter, RequestPriority::user, "running", log);
        running.waitStarted();
        HeldRequest waiting(limiter, RequestPriority::user, "waiting", log);
        waitForPending(limiter, 1);
        running.finish();
        waiting.waitStarted();
        waiting.finish();
    }
}

TEST(RequestLimiter, GrantsNobodyUntilTheRunningFallBelowALoweredLimit) {
    RequestLimiter limiter(3);
    StartLog log;
    std::vector<std::unique_ptr<HeldRequest>> running;
    for (const char* name : {"a", "b", "c"}) {
        running.push_back(std::make_unique<HeldRequest>(limiter, RequestPriority::user, name, log));
        running.back()->waitStarted();
    }
    limiter.setLimit(1);
    HeldRequest waiting(limiter, RequestPriority::user, "waiting", log);
    waitForPending(limiter, 1);
    running[0]->finish();
    running[0]->get();
    running[1]->finish();
    running[1]->get();
    EXPECT_FALSE(waiting.started());
    EXPECT_EQ(limiter.pending(), 1u);
    running[2]->finish();
    waiting.waitStarted();
    waiting.finish();
}

TEST(RequestLimiter, RaisingTheLimitGrantsWaitersAtOnce) {
    RequestLimiter limiter(1);
    StartLog log;
    HeldRequest running(limiter, RequestPriority::user, "running", log);
    running.waitStarted();
    HeldRequest waiting(limiter, RequestPriority::user, "waiting", log);
    waitForPending(limiter, 1);
    limiter.setLimit(2);
    waiting.waitStarted();
    running.finish();
    waiting.finish();
}

TEST(RequestLimiter, FailingWorkFreesItsSlotAndPassesItsError) {
    RequestLimiter limiter(1);
    StartLog log;
    HeldRequest failing(limiter, RequestPriority::user, "failing", log, true);
    failing.waitStarted();
    HeldRequest next(limiter, RequestPriority::user, "next", log);
    waitForPending(limiter, 1);
    failing.finish();
    EXPECT_THROW(failing.get(), std::runtime_error);
    next.waitStarted();
    next.finish();
}

TEST(RequestLimiter, CancellingAWaiterRemovesItWithoutTakingASlot) {
    RequestLimiter limiter(1);
    StartLog log;
    HeldRequest running(limiter, RequestPriority::user, "running", log);
    running.waitStarted();
    HeldRequest waiting(limiter, RequestPriority::user, "waiting", log);
    waitForPending(limiter, 1);
    waiting.cancel();
    EXPECT_THROW(waiting.get(), CancellationError);
    EXPECT_EQ(limiter.pending(), 0u);

    running.finish();
    running.get();
    EXPECT_EQ(limiter.run(RequestPriority::user, [] { return 1; }, {}), 1);
    EXPECT_EQ(log.names(), std::vector<std::string>{"running"});
}

TEST(RequestLimiter, ACallerCancelledBeforeItQueuesFailsWithoutRunning) {
    RequestLimiter limiter(1);
    std::stop_source stop;
    stop.request_stop();
    bool ran = false;
    EXPECT_THROW(limiter.run(
                     RequestPriority::user, [&] { ran = true; }, stop.get_token()),
                 CancellationError);
    EXPECT_FALSE(ran);
    EXPECT_EQ(limiter.pending(), 0u);
    EXPECT_EQ(limiter.run(RequestPriority::user, [] { return 2; }, {}), 2) << "no slot was taken";
}

TEST(RequestLimiter, AGrantedCallerKeepsItsSlotWhenCancelled) {
    RequestLimiter limiter(1);
    StartLog log;
    HeldRequest running(limiter, RequestPriority::user, "running", log);
    running.waitStarted();
    running.cancel();
    HeldRequest waiting(limiter, RequestPriority::user, "waiting", log);
    waitForPending(limiter, 1);
    running.finish();
    running.get();
    waiting.waitStarted();
    waiting.finish();
}

TEST(ModelRequests, RunsTwoRequestsAtATime) {
    StartLog log;
    HeldRequest first(modelRequests(), RequestPriority::user, "first", log);
    HeldRequest second(modelRequests(), RequestPriority::user, "second", log);
    first.waitStarted();
    second.waitStarted();
    HeldRequest third(modelRequests(), RequestPriority::user, "third", log);
    waitForPending(modelRequests(), 1);
    first.finish();
    third.waitStarted();
    second.finish();
    third.finish();
}

}  // namespace
}  // namespace tolvex
