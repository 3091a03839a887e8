#pragma once

#include <QApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "Cloud/CloudAccess.hpp"
#include "Dictation/DictationService.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "Net/HTTP.hpp"
#include "Tolvex/Shell/ShellFixture.hpp"
#include "support/FakeChatServer.hpp"
#include "support/ScriptedRecognizer.hpp"
#include "support/StandInRecorder.hpp"

namespace tolvex::test {

// The app as it starts: the real shell's start-up over a test environment, the real main window offscreen, and
// the Tolvex cloud's chat models at a stand-in server on 127.0.0.1, with history on.
class MainWindowAppFixture : public ShellFixture {
protected:
    MainWindowAppFixture() {
        writeConfig({{"historyEnabled", true}, {"apiProvider", "cloud"}, {"targetLanguage", "de"}});
    }
    ~MainWindowAppFixture() override {
        gate->open();
        shell.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();
    }

    // Starts the app; with `realDictation`, its dictation is the real service over a stand-in microphone and the
    // scripted recogniser.
    void launchApp() {
        auto launch = fakeLaunch();
        if (realDictation)
            launch.makeDictation = [this](AppState& state) {
                auto made =
                    std::make_unique<DictationService>(state.ui(), state.settings(), state.models(), state.records(),
                                                       state.links(), state.shared(), recorder);
                made->recognition().makeRecognizer = [this]() -> std::shared_ptr<SpeechRecognizer> {
                    return recognizer;
                };
                return made;
            };
        if (makeInterpreter)
            launch.makeInterpreter = [this](AppState& state) -> std::unique_ptr<InterpreterService> {
                auto made = makeInterpreter(state);
                interpreter = made.get();
                return made;
            };
        launch.makeMainWindow = [this](AppState& state) {
            auto made = std::make_unique<MainWindowController>(state);
            made->defaultsFile = dir / "config" / "tolvex.conf";
            mainWindow = made.get();
            return made;
        };
        if (adjustLaunch) adjustLaunch(launch);
        shell = std::make_unique<RecordingShell>(std::move(launch), steps);
        shell->startUp();
        CloudAccess::set(chat.rootUrl(), "pass");
        settle();
    }

    AppState& app() { return *shell->state(); }
    // Opens the main window, as the tray's entry does, on a page.
    void openOn(WorkspacePage page) {
        if (!shell) launchApp();
        app().workspace().go(page);
        app().links().mainWindowOpener();
        settle();
    }
    MainView* view() const {
        return mainWindow->host() ? qobject_cast<MainView*>(mainWindow->host()->rootView()) : nullptr;
    }
    void settle() {
        main->drain();
        QApplication::processEvents();
    }
    // Runs the main queue and the event loop until `done` holds, for at most 20 s.
    bool until(const std::function<bool()>& done) {
        using namespace std::chrono_literals;
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < limit) {
            settle();
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    std::vector<HistoryEntry> history() { return app().records().history().entries(365); }
    std::size_t chats() const { return chat.chatBodies().size(); }

    FakeChatServer chat{"/model/v1"};
    std::shared_ptr<Gate> gate = chat.gate();
    MainWindowController* mainWindow = nullptr;
    bool realDictation = false;
    // When set, changes the launch record last, before the app starts (real windows in place of the fakes).
    std::function<void(AppLaunch& launch)> adjustLaunch;
    // When set, makes the app's interpreter in place of the one that only notes its steps.
    std::function<std::unique_ptr<FakeInterpreter>(AppState& state)> makeInterpreter;
    std::shared_ptr<StandInRecorder> recorder = std::make_shared<StandInRecorder>();
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
};

}  // namespace tolvex::test
