#pragma once

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MainWindow/MainWindowController.hpp"
#include "Shell/AppShell.hpp"
#include "State/AppState.hpp"
#include "State/SettingsSection.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/qt/OpenboxTestMain.hpp"

namespace tolvex::test {

// The app as it starts in this process on the run's desktop: its settings file written first, then the shell
// over the real launch record, which a test may adjust before each start.
class AppOnOpenbox : public testing::Test {
protected:
    AppOnOpenbox() {
        QApplication::setQuitOnLastWindowClosed(false);
        std::filesystem::create_directories(dataFolder());
    }
    ~AppOnOpenbox() override { stop(); }

    // The app's data folder under the desktop's XDG data folder.
    static std::filesystem::path dataFolder() { return openbox->desktop().folder() / "data" / "Tolvex"; }
    static void writeConfig(const std::string& json) { std::ofstream(dataFolder() / "config.json") << json; }

    void start() {
        AppLaunch launch;
        // Its modal alert would wait for a person: the private desktop's accessibility is off.
        launch.askForAccessibility = [](AppState&) {};
        adjust(launch);
        shell = std::make_unique<AppShell>(std::move(launch));
        shell->startUp();
    }
    void stop() {
        if (shell) shell->shutDown();
        shell.reset();
        serveFor(std::chrono::milliseconds(100));
    }
    AppState& state() const { return *shell->state(); }

    // Shows the main window on the settings section and waits until it has the keyboard.
    void showSettings(SettingsSection section) {
        state().workspace().openSettings(section, std::nullopt);
        state().links().mainWindowOpener();
        QWidget* window = shell->mainWindow()->window();
        ASSERT_TRUE(servedUntil([&] { return window && window->isActiveWindow(); }));
    }
    QWidget* window() const { return shell->mainWindow()->window(); }

    std::function<void(AppLaunch& launch)> adjust = [](AppLaunch&) {};
    std::unique_ptr<AppShell> shell;
};

}  // namespace tolvex::test
