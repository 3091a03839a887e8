#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>
#include <variant>

#include "Concurrency/BoundedWork.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/SerialQueue.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// What `late` received, and whether it ran on the work's queue.
template <class T>
struct LateCall {
    BoundedWork::Result<T> result;
    bool onQueue = false;
};

template <class T>
class LateRecorder {
public:
    explicit LateRecorder(SerialQueue& queue) : queue_(queue) {}

    std::function<void(BoundedWork::Result<T>)> callback() {
        return [calls = calls_, &queue = queue_](BoundedWork::Result<T> result) {
            calls.resolve(LateCall<T>{std::move(result), queue.isCurrent()});
        };
    }
    LateCall<T> wait() const { return calls_.wait({}); }
    bool called() const { return calls_.isCompleted(); }

private:
    SerialQueue& queue_;
    Promise<LateCall<T>> calls_;
};

TEST(BoundedWork, WorkWithinTheDeadlineAnswersTheCaller) {
    ManualClock clock;
    SerialQueue queue;
    LateRecorder<std::string> late(queue);
    EXPECT_EQ(BoundedWork::run(
                  queue, 5s, [] { return std::string("started"); }, late.callback(), clock),
              "started");
    clock.advance(10s);
    queue.sync([] {});
    EXPECT_FALSE(late.called());
}

TEST(BoundedWork, AnErrorWithinTheDeadlineReachesTheCaller) {
    ManualClock clock;
    SerialQueue queue;
    LateRecorder<void> late(queue);
    EXPECT_THROW(BoundedWork::run(
                     queue, 5s, [] { throw std::runtime_error("no microphone"); }, late.callback(), clock),
                 std::runtime_error);
    clock.advance(10s);
    queue.sync([] {});
    EXPECT_FALSE(late.called());
}

TEST(BoundedWork, LateWorkTimesOutAndHandsItsValueToLate) {
    ManualClock clock;
    SerialQueue queue;
    LateRecorder<int> late(queue);
    Promise<void> release;
    auto caller = Task<int>::spawn([&] {
        return BoundedWork::run(
            queue, 2s,
            [release] {
                release.wait({});
                return 42;
            },
            late.callback(), clock);
    });
    clock.waitForSleepers(1);
    clock.advance(2s);
    EXPECT_THROW(caller.get(), BoundedWork::TimedOut);
    EXPECT_FALSE(late.called());

    release.resolve();
    const auto call = late.wait();
    EXPECT_TRUE(call.onQueue);
    ASSERT_EQ(call.result.index(), 0u);
    EXPECT_EQ(std::get<0>(call.result), 42);
}

TEST(BoundedWork, LateWorkHandsItsErrorToLate) {
    ManualClock clock;
    SerialQueue queue;
    LateRecorder<void> late(queue);
    Promise<void> release;
    auto caller = Task<void>::spawn([&] {
        BoundedWork::run(
            queue, 1s,
            [release] {
                release.wait({});
                throw std::runtime_error("device busy");
            },
            late.callback(), clock);
    });
    clock.waitForSleepers(1);
    clock.advance(1s);
    EXPECT_THROW(caller.get(), BoundedWork::TimedOut);

    release.resolve();
    const auto call = late.wait();
    ASSERT_EQ(call.result.index(), 1u);
    EXPECT_THROW(std::rethrow_exception(std::get<1>(call.result)), std::runtime_error);
}

TEST(BoundedWork, TimedOutValuesAreAllEqual) { EXPECT_EQ(BoundedWork::TimedOut(), BoundedWork::TimedOut()); }

}  // namespace
}  // namespace tolvex
