/*
 * Runs the shell's quit and session end against a real settings window holding an unsaved edit.
 * The shell asks the settings controller to close, the controller puts its question to the
 * fixture's recorder, and the answer decides what the shell replies. start() must run before each
 * quit, since it builds the shell, opens the window and makes the edit.
 */
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Kit/A/AAlert.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "Tolvex/Shell/ShellFixture.hpp"

namespace tolvex {
namespace {

// The shell over the real settings window (no forwarder), whose unsaved-edits question goes to a recorder: it
// answers at once when `reply` is set, else keeps the answer for later.
class SettingsWindowQuit : public test::ShellFixture {
public:
    ~SettingsWindowQuit() override {
        // The shell's callbacks capture this fixture, so it goes while the fields below still
        // exist.
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void start() {
        auto launch = fakeLaunch();
        launch.makeSettingsWindow = [this](AppState& state) {
            auto made = std::make_unique<SettingsWindowController>(state);
            made->askAboutEdits = [this](std::shared_ptr<AAlert>, QWidget*, std::function<void(int)> answer) {
                ++asked;
                if (reply)
                    answer(*reply);
                else
                    later = std::move(answer);
            };
            // The shell owns the controller; this pointer is good until the shell is reset.
            controller = made.get();
            return made;
        };
        launch.askToCloseSettings = [](SettingsWindowController& settings, std::function<void(bool)> then) {
            settings.requestClose(std::move(then));
        };
        shell = std::make_unique<test::RecordingShell>(std::move(launch), steps);
        shell->startUp();
        main->drain();
        QCoreApplication::processEvents();
        // Without a forwarder, show() builds the window here instead of passing the request on.
        controller->openInMain.reset();
        controller->show(std::nullopt, false, std::nullopt);
        controller->draft()->setToggle("dictationEnabled", true);
        // Drops the steps of the start, so the last one left comes from the quit.
        steps.clear();
    }

    SettingsWindowController* controller = nullptr;
    std::optional<int> reply;
    std::function<void(int)> later;
    int asked = 0;
};

struct QuitCase {
    const char* name;
    bool byAnotherProgram;
    std::optional<int> reply;
    int expectAsked;
    std::string expectReply;
    bool expectWindow;
};

// In the last case nothing is asked and the window is still there when the quit is granted.
TEST_F(SettingsWindowQuit, AQuitWithUnsavedEditsGoesThroughTheQuestion) {
    const std::vector<QuitCase> cases{
        {"Cancel keeps the app and the window", false, 1002, 1, "keep running", true},
        {"Don't save quits", false, 1001, 1, "quit", false},
        {"Save quits", false, 1000, 1, "quit", false},
        {"another program's quit quits at once", true, std::nullopt, 0, "quit", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        quitByAnotherProgram = c.byAnotherProgram;
        reply = c.reply;
        start();
        shell->quit();
        EXPECT_EQ(asked, c.expectAsked);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), c.expectReply);
        EXPECT_EQ(controller->window() != nullptr, c.expectWindow);
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SettingsWindowQuit, ASessionEndWaitsForTheAnswer) {
    start();
    // Queued beforehand, because sessionMayEnd returns only once it has its answer. The timer
    // fires while that call waits, and `later` is filled by then, as no `reply` is set.
    QTimer::singleShot(0, [this] {
        ASSERT_TRUE(later);
        later(1001);
    });
    EXPECT_TRUE(shell->sessionMayEnd(true));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(controller->window(), nullptr);
}

}  // namespace
}  // namespace tolvex
