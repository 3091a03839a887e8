// The assistant, voice and interpreter tabs of the settings window on the private 1366 × 768 desktop with a window
// manager (openbox); their pictures are kept in the build's looks folder for a person to look at.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "SettingsWindow/SettingsView.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "Tolvex/SettingsWindow/TabFixture.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

class FeatureTabsOnTheDesktop : public AppStateFixture {
public:
    ~FeatureTabsOnTheDesktop() override {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(FeatureTabsOnTheDesktop, TheTabsOfTheModelsOptionsFitTheLaptopScreen) {
    writeConfig({{"dictationEnabled", true},
                 {"dictationMode", "proofread"},
                 {"dictationLanguage", "en"},
                 {"dictationExtraLanguages", {"de"}},
                 {"dictationTerms", "Tolvex, PipeWire"},
                 {"dictationHotkey", "Alt+Space"},
                 {"grammarHotkey", "Ctrl+Alt+G"},
                 {"interpreterProvider", "local"},
                 {"interpreterAsrProvider", "local"},
                 {"interpreterTtsProvider", "local"},
                 {"interpreterTtsEnabled", true},
                 {"interpreterShowDraft", true}});
    switches({{"TOLVEX_UI_LANGUAGE", "en"}});
    auto environment = this->environment();
    // The voice model in place, so the voice row and its sample button show.
    environment.supertonicModels = [](const std::filesystem::path& folder) {
        auto voice = std::make_unique<VoiceFilesAsSet>(folder);
        voice->installed = true;
        return voice;
    };
    state = make(std::move(environment));
    controller = std::make_unique<SettingsWindowController>(*state);
    for (const auto& [tab, look] :
         {std::pair{SettingsTab::assistant, "window-assistant.png"}, std::pair{SettingsTab::voice, "window-voice.png"},
          std::pair{SettingsTab::interpreter, "window-interpreter.png"}}) {
        SCOPED_TRACE(look);
        controller->show(tab, false, std::nullopt);
        QWidget* window = controller->window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 20000))
            << "openbox did not frame the window";
        auto* view = window->findChild<SettingsView*>();
        ASSERT_NE(view, nullptr);
        view->select(tab);
        QTest::qWait(300);  // the page's first paint
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(window->frameGeometry()));
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / look).string())));
    }
}

}  // namespace
}  // namespace tolvex::test
