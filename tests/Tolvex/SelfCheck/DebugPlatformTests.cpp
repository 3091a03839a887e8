/*
 * Drives the callbacks that DebugPlatform::install puts into a DebugSystem, with a hand-moved
 * clock and a main queue that the test runs itself. The queue is installed first, since
 * continuations are expected to arrive through it. MainQueue and HelperBinaries::directory are
 * shared by the whole process, so the tests that set them in the parent process clear them again
 * at the end. The window test uses real widgets and waits for the desktop to activate them.
 */
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "SelfCheck/DebugPlatform.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

TEST(DebugPlatform, PausesAndLaterCallsWaitOnTheClockAndGoOnOnTheMainQueue) {
    auto main = std::make_shared<ManualMainQueue>();
    MainQueue::install(main);
    ManualClock clock;
    std::vector<std::string> ran;
    const auto onMain = std::this_thread::get_id();
    {
        DebugSystem system;
        DebugPlatform::install(system, clock);
        // Each callback notes the thread it runs on, so a continuation run on a waiting thread
        // would show as "pause elsewhere" and fail the comparison.
        system.pause(2, [&] { ran.push_back(std::this_thread::get_id() == onMain ? "pause" : "pause elsewhere"); });
        system.later(1, [&] { ran.push_back(std::this_thread::get_id() == onMain ? "later" : "later elsewhere"); });
        // Both waits must be registered before the clock moves, or an advance could pass them by.
        // At 1 s only the later call is due, at 2 s the pause as well.
        clock.waitForSleepers(2);
        main->drain();
        EXPECT_TRUE(ran.empty());
        clock.advance(1s);
        EXPECT_TRUE(main->runUntil([&] { return !ran.empty(); }));
        EXPECT_EQ(ran, std::vector<std::string>{"later"});
        clock.advance(1s);
        EXPECT_TRUE(main->runUntil([&] { return ran.size() == 2; }));
        EXPECT_EQ(ran, (std::vector<std::string>{"later", "pause"}));
    }
    MainQueue::install(nullptr);
}

TEST(DebugPlatform, TheOutsoundHelperIsLookedUpAndAProbeThatCannotStartItCannotTell) {
    auto main = std::make_shared<ManualMainQueue>();
    MainQueue::install(main);
    const test::TempDir helpers;
    HelperBinaries::directory = helpers.path();
    {
        ManualClock clock;
        DebugSystem system;
        DebugPlatform::install(system, clock);
        EXPECT_EQ(system.outsoundBinary(), std::nullopt);
        // The outer optional says whether an answer came; the inner one is the answer, where
        // nullopt means that it cannot be told.
        std::optional<std::optional<bool>> answer;
        system.probeOutsound(helpers.path() / "outsound",
                             [&answer](std::optional<bool> permitted) { answer = permitted; });
        EXPECT_TRUE(main->runUntil([&] { return answer.has_value(); }));
        // A missing answer would become true here and fail, so only an empty answer that did
        // arrive passes.
        EXPECT_EQ(answer.value_or(true), std::nullopt);
        const auto binary = helpers.path() / "outsound";
        std::ofstream(binary) << "#!/bin/sh\n";
        std::filesystem::permissions(binary, std::filesystem::perms::owner_all);
        // The same system now finds the file that was missing at the first lookup, so that earlier
        // result is not kept.
        EXPECT_EQ(system.outsoundBinary(), binary);
    }
    HelperBinaries::directory.reset();
    MainQueue::install(nullptr);
}

TEST(DebugPlatform, ExitKeepsTheLinesAlreadyWrittenAndEndsWithTheStatus) {
    // Forked, so that the child writes where this test reads.
    GTEST_FLAG_SET(death_test_style, "fast");
    const test::TempDir dir;
    const auto output = dir.path() / "stdout.txt";
    EXPECT_EXIT(
        {
            if (!std::freopen(output.c_str(), "w", stdout)) std::abort();
            MainQueue::install(std::make_shared<ManualMainQueue>());
            ManualClock clock;
            DebugSystem system;
            DebugPlatform::install(system, clock);
            std::cout << "[check] written\n";
            std::printf("[check] printed\n");
            system.exit(7);
        },
        testing::ExitedWithCode(7), "");
    std::ifstream file(output);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    // With stdout sent to a file the text sits in a buffer, so both lines are there only if exit
    // flushes before it ends the process.
    EXPECT_EQ(text, "[check] written\n[check] printed\n");
}

TEST(DebugPlatform, WindowsComeForwardAreInFrontOnlyWithTheirFocusAndMinimize) {
    DebugSystem system;
    ManualClock clock;
    auto main = std::make_shared<ManualMainQueue>();
    MainQueue::install(main);
    DebugPlatform::install(system, clock);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    QWidget other;
    other.show();
    system.bringForward(&window);
    // Activation reaches Qt as an event from the desktop, so the event loop has to run until it
    // arrives, here for at most 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 10000));
    second->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }, 10000));
    // Both conditions count: `first` fails for want of focus, `other` because it is not the active
    // window.
    EXPECT_TRUE(system.inFront(&window, second));
    EXPECT_FALSE(system.inFront(&window, first));
    EXPECT_FALSE(system.inFront(&other, second));
    system.bringForward(&other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 10000));
    EXPECT_FALSE(system.inFront(&window, second));
    system.miniaturize(&window);
    EXPECT_TRUE(window.isMinimized());
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(system.screen(), QGuiApplication::primaryScreen()->availableGeometry());
    MainQueue::install(nullptr);
}

}  // namespace
}  // namespace tolvex
