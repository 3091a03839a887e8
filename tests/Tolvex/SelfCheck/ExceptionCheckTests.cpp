/*
 * Runs the exception self-check both ways. When the exception is caught where it is raised, the
 * test drives the queue and the clock by hand and expects the app to survive. When it escapes,
 * raiseUncaught sets up the real queue, clock and guard in a child process, which has to end with
 * status 0.
 */
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Dictation/DictationChecks.hpp"
#include "SelfCheck/DebugPlatform.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "SelfCheck/ExceptionCheck.hpp"
#include "State/ExceptionGuard.hpp"
#include "State/QtMainQueue.hpp"
#include "support/ScopedDebugEnvironment.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

TEST(ExceptionCheck, CaughtWhereRaisedItsMessageIsPrintedAndTheAppSurvives) {
    auto main = std::make_shared<ManualMainQueue>();
    MainQueue::install(main);
    ManualClock clock;
    std::vector<std::string> lines;
    std::optional<int> status;
    {
        DebugSystem system;
        DebugPlatform::install(system, clock);
        // Set after the install, so these two replace whatever it assigned.
        system.print = [&lines](const std::string& line) { lines.push_back(line); };
        system.exit = [&status](int code) { status = code; };
        ExceptionCheck::run("caught", system);
        main->drain();
        EXPECT_EQ(lines, (std::vector<std::string>{"[exception] raising inside a main-actor task, caught where raised",
                                                   "[exception] caught: TOLVEX_CHECK_EXCEPTION"}));
        // Time advanced before the check is asleep would not count towards its wait.
        clock.waitForSleepers(1);
        // The wait is two seconds: after 1900 ms there is no status yet, and the next 100 ms
        // complete it.
        clock.advance(1900ms);
        main->drain();
        EXPECT_EQ(status, std::nullopt);
        clock.advance(100ms);
        EXPECT_TRUE(main->runUntil([&] { return status.has_value(); }));
        EXPECT_EQ(lines.back(), "[exception] survived the main-actor check");
        EXPECT_EQ(status, 0);
    }
    // The installed queue is global, so it is removed before other tests run.
    MainQueue::install(nullptr);
}

// In a process of its own, with the exception guard installed as the app installs it: the guard's line ends the
// check before the survival step.
void raiseUncaught(const std::string& value) {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);  // the death test reads what the check writes
    const test::ScopedDebugEnvironment check{{"TOLVEX_CHECK_EXCEPTION", value}};
    ExceptionGuard::install("test");
    MainQueue::install(std::make_shared<QtMainQueue>());
    DebugSystem system;
    DebugPlatform::install(system, Clock::real());
    system.print = DictationChecks::livePrint;
    ExceptionCheck::run(value, system);
    // Waiting this way runs the Qt event loop, which the queued job needs. Status 3 is reached
    // only if nothing ended the process within a minute, and the death test rejects it.
    QTest::qWait(60'000);
    ::_exit(3);
}

TEST(ExceptionCheckDeathTest, AnExceptionThatLeavesTheJobIsHandledByTheGuard) {
    // This style runs the test binary afresh for the child instead of continuing from a bare fork,
    // which matters once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the exact lowercase "caught" selects the other way, so "Caught" and an empty value also
    // let the exception escape.
    for (const std::string value : {"", "Caught", "1"}) {
        SCOPED_TRACE(value);
        EXPECT_EXIT(raiseUncaught(value), testing::ExitedWithCode(0),
                    "(^|\n)\\[exception\\] raising inside a main-actor task\n"
                    "\\[exception\\] the task left behind was detected\n$");
    }
}

}  // namespace
}  // namespace tolvex
