// The writing-assistant check in the app started in this process on the run's desktop, whose main window offers no
// editor that takes input: the check says so and the app runs on.

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "MainWindow/MainWindowController.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "Shell/AppShell.hpp"
#include "State/AppState.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using test::servedUntil;

TEST(AssistCheckDesktop, WithTheMainWindowsEditorsReadOnlyTheCheckFindsNoEditorAndTheAppRunsOn) {
    QApplication::setQuitOnLastWindowClosed(false);
    bool ended = false;
    AppLaunch launch;
    launch.askForAccessibility = [](AppState&) {};
    launch.replyToQuit = [&ended](bool quit) { ended = ended || quit; };
    auto shell = std::make_unique<AppShell>(std::move(launch));
    shell->startUp();
    testing::internal::CaptureStdout();
    DebugSystem::live(*shell, [] {}).assistCheck((test::desktop().folder() / "assist").string());
    // The check looks for the editor once the main window has been shown for a while: every editor is read-only
    // by then.
    QWidget* window = nullptr;
    ASSERT_TRUE(servedUntil([&] {
        window = shell->mainWindow()->window();
        return window && window->isVisible();
    }));
    for (auto* plain : window->findChildren<QPlainTextEdit*>()) plain->setReadOnly(true);
    for (auto* rich : window->findChildren<QTextEdit*>()) rich->setReadOnly(true);
    test::serveFor(2500ms);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(printed, "[assist] no editor\n");
    EXPECT_FALSE(ended);
    EXPECT_TRUE(window->isVisible());
    shell->shutDown();
    shell.reset();
    test::serveFor(100ms);
}

}  // namespace
}  // namespace tolvex
