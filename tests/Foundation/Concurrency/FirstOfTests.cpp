#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "Concurrency/Errors.hpp"
#include "Concurrency/FirstOf.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

struct ErrorA : std::runtime_error {
    ErrorA() : std::runtime_error("A") {}
};
struct ErrorB : std::runtime_error {
    ErrorB() : std::runtime_error("B") {}
};

// Runs a callback when the thread that armed it ends, which for a race runner is after the race has recorded
// that runner's outcome. Lets a test order outcomes without sleeping.
struct AtThreadExit {
    std::function<void()> run;
    ~AtThreadExit() {
        if (run) run();
    }
};
thread_local AtThreadExit atThreadExit;

using Work = std::function<std::string(std::stop_token)>;

// A work that ends at once (returning or throwing) and resolves `recorded` once the race knows.
Work immediate(Promise<void> recorded, std::function<std::string()> body) {
    return [recorded, body](std::stop_token) {
        atThreadExit.run = [recorded] { recorded.resolve(); };
        return body();
    };
}

TEST(FirstOf, TheFirstSuccessWinsAndLosersAreStoppedAndAwaited) {
    Promise<void> never;
    std::atomic<bool> slowSawStop = false;
    Work slow = [&, never](std::stop_token stop) -> std::string {
        try {
            never.wait(stop);
        } catch (const CancellationError&) {
            slowSawStop = true;
            throw;
        }
        return "slow";
    };
    Work fast = [](std::stop_token) { return std::string("fast"); };
    EXPECT_EQ(firstOf<std::string>({slow, fast}, {}), "fast");
    EXPECT_TRUE(slowSawStop);
}

TEST(FirstOf, AFailureDoesNotEndTheRace) {
    Promise<void> failureRecorded;
    Work succeedsLater = [failureRecorded](std::stop_token stop) {
        failureRecorded.wait(stop);
        return std::string("later");
    };
    auto failsFirst = immediate(failureRecorded, []() -> std::string { throw ErrorA(); });
    EXPECT_EQ(firstOf<std::string>({failsFirst, succeedsLater}, {}), "later");
}

TEST(FirstOf, WhenAllFailTheFirstFailureIsRethrown) {
    Promise<void> aRecorded;
    Work failsSecond = [aRecorded](std::stop_token stop) -> std::string {
        aRecorded.wait(stop);
        throw ErrorB();
    };
    auto failsFirst = immediate(aRecorded, []() -> std::string { throw ErrorA(); });
    EXPECT_THROW(firstOf<std::string>({failsSecond, failsFirst}, {}), ErrorA);
}

TEST(FirstOf, CallerCancellationStopsAllWorks) {
    ManualClock clock;
    std::atomic<int> stopped = 0;
    Work sleeper = [&](std::stop_token stop) -> std::string {
        try {
            clock.sleepFor(1h, stop);
        } catch (const CancellationError&) {
            ++stopped;
            throw;
        }
        return "woke";
    };
    auto caller = Task<std::string>::spawn([&](std::stop_token stop) {
        return firstOf<std::string>({sleeper, sleeper, sleeper}, stop);
    });
    clock.waitForSleepers(3);
    caller.cancel();
    EXPECT_THROW(caller.get(), CancellationError);
    EXPECT_EQ(stopped, 3);
}

TEST(FirstOf, NeedsWorkAndAnUncancelledCaller) {
    EXPECT_THROW(firstOf<int>({}, {}), std::invalid_argument);
    std::stop_source source;
    source.request_stop();
    bool ran = false;
    EXPECT_THROW(firstOf<void>({[&](std::stop_token) { ran = true; }}, source.get_token()), CancellationError);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tolvex
