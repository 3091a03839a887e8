#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Localization/ModelError.hpp"
#include "Net/NetworkErrors.hpp"
#include "Recognition/Hedged.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// One hedged call in virtual time, with what its predicate and its requests saw.
class HedgedTest : public testing::Test {
protected:
    using Operation = std::function<std::string(bool isHedge, std::stop_token)>;

    // Runs hedged() on a task of its own; `allow` is what the predicate answers.
    Task<std::string> race(double after, bool allow, Operation operation) {
        return Task<std::string>::spawn([this, after, allow, operation](std::stop_token stop) {
            const auto when = [this, allow] {
                std::lock_guard lock(mutex_);
                askedAt_.push_back(clock_.now() - start_);
                return allow;
            };
            const auto request = [this, operation](bool isHedge, std::stop_token requestStop) {
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(isHedge);
                }
                return operation(isHedge, requestStop);
            };
            return hedged(after, when, request, stop, clock_);
        });
    }

    // A request that answers `text` after `seconds` of virtual time, or throws `error` when one is given.
    Operation after(double seconds, std::string text, std::exception_ptr error = nullptr) {
        return [this, seconds, text, error](bool, std::stop_token stop) {
            clock_.sleepFor(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)), stop);
            if (error) std::rethrow_exception(error);
            return text;
        };
    }

    std::vector<bool> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<Clock::Duration> askedAt() {
        std::lock_guard lock(mutex_);
        return askedAt_;
    }

    ManualClock clock_;
    const Clock::Instant start_ = clock_.now();

private:
    std::mutex mutex_;
    std::vector<bool> requests_;  // isHedge of each request, in the order they started
    std::vector<Clock::Duration> askedAt_;
};

const auto timedOut = std::make_exception_ptr(TransferFailure(CURLE_OPERATION_TIMEDOUT));
const auto connectionLost = std::make_exception_ptr(TransferFailure(CURLE_RECV_ERROR));

UrlError urlErrorOf(Task<std::string>& task) {
    try {
        task.get();
    } catch (const TransferFailure& failure) {
        return failure.urlError();
    }
    return UrlError::other;
}

TEST_F(HedgedTest, AnAnswerBeforeTheDelayIsTheOnlyRequest) {
    auto task = race(4, true, after(0, "first"));
    EXPECT_EQ(task.get(), "first");
    EXPECT_EQ(requests(), std::vector<bool>{false});
    EXPECT_TRUE(askedAt().empty());
}

TEST_F(HedgedTest, ALateSecondAnswerWinsAndTheFirstIsStoppedAndAwaited) {
    std::atomic<bool> firstEnded{false};
    auto task = race(4, true, [&](bool isHedge, std::stop_token stop) -> std::string {
        if (isHedge) return "second";
        struct Ends {
            std::atomic<bool>& flag;
            ~Ends() { flag = true; }
        } ends{firstEnded};
        clock_.sleepFor(60s, stop);  // stopped by the winner
        return "first";
    });
    clock_.waitForSleepers(2);
    clock_.advance(4s);
    EXPECT_EQ(task.get(), "second");
    EXPECT_TRUE(firstEnded);
    EXPECT_EQ(requests(), (std::vector<bool>{false, true}));
    EXPECT_EQ(askedAt(), std::vector<Clock::Duration>{4s});
}

TEST_F(HedgedTest, ARetryableFailureWaitsForTheDelayAndThePredicate) {
    auto task = race(4, false, after(1, "first", timedOut));
    clock_.waitForSleepers(2);
    clock_.advance(1s);
    clock_.advance(3s);
    EXPECT_EQ(urlErrorOf(task), UrlError::timedOut);
    EXPECT_EQ(requests(), std::vector<bool>{false});
    EXPECT_EQ(askedAt(), std::vector<Clock::Duration>{4s});
}

TEST_F(HedgedTest, TheLastRetryableFailureIsThrownWhenBothFail) {
    std::atomic<pid_t> first{0};
    auto task = race(4, true, [&](bool isHedge, std::stop_token stop) -> std::string {
        if (isHedge) return after(1, "", connectionLost)(true, stop);
        first = gettid();
        std::rethrow_exception(timedOut);
    });
    // The first request's thread ends only after its failure is in.
    while (first == 0 || std::filesystem::exists("/proc/self/task/" + std::to_string(first)))
        std::this_thread::sleep_for(1ms);
    clock_.waitForSleepers(1);
    clock_.advance(4s);  // the second starts
    clock_.waitForSleepers(1);
    clock_.advance(1s);  // and fails
    EXPECT_EQ(urlErrorOf(task), UrlError::networkConnectionLost);
    EXPECT_EQ(requests(), (std::vector<bool>{false, true}));
}

TEST_F(HedgedTest, ASuccessAfterARetryableFailureWins) {
    auto task = race(4, true, [&](bool isHedge, std::stop_token stop) -> std::string {
        return isHedge ? "second" : after(0, "", timedOut)(false, stop);
    });
    clock_.waitForSleepers(1);
    clock_.advance(4s);
    EXPECT_EQ(task.get(), "second");
}

TEST_F(HedgedTest, AnyOtherFailureEndsTheCallAtOnce) {
    auto task = race(4, true, after(0, "", std::make_exception_ptr(ModelError("refused"))));
    EXPECT_THROW(task.get(), ModelError);
    EXPECT_EQ(clock_.now(), start_);
    EXPECT_EQ(requests(), std::vector<bool>{false});
    EXPECT_TRUE(askedAt().empty());
}

TEST_F(HedgedTest, NoDelayStartsBothRequestsTogether) {
    auto task = race(0, true, [&](bool isHedge, std::stop_token stop) -> std::string {
        return isHedge ? "second" : after(60, "first")(false, stop);
    });
    EXPECT_EQ(task.get(), "second");
    EXPECT_EQ(askedAt(), std::vector<Clock::Duration>{0s});
}

TEST_F(HedgedTest, TheCallersCancellationStopsBothWithoutAskingThePredicate) {
    auto task = race(4, true, after(60, "first"));
    clock_.waitForSleepers(2);
    task.cancel();
    EXPECT_THROW(task.get(), CancellationError);
    EXPECT_TRUE(askedAt().empty());
    EXPECT_EQ(requests(), std::vector<bool>{false});
}

TEST_F(HedgedTest, ARefusedHedgeAfterTwoCancellationsIsACancellation) {
    auto task = race(4, false, after(0, "", std::make_exception_ptr(CancellationError())));
    clock_.waitForSleepers(1);
    clock_.advance(4s);
    EXPECT_THROW(task.get(), CancellationError);
}

}  // namespace
}  // namespace tolvex
