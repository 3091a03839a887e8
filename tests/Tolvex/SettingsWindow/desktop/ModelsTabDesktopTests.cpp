// The settings window's Models tab on the private 1366 × 768 desktop with a window manager (openbox), every local
// model installed and measured; its pictures are kept in the build's looks folder for a person to look at.
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

#include "ModelFiles/DeviceSpeedStore.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "PageKit/SModelLine.hpp"
#include "SettingsWindow/LocalModelsPanel.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class ModelsTabOnTheDesktop : public AppStateFixture {
public:
    ~ModelsTabOnTheDesktop() override {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every model installed, each measured on the processor: fast, fine and slow.
    void installedAndMeasured() {
        const auto& model =
            SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::translation);
        LocalLlmStatus local;
        local.modelId = model.id;
        local.installed = true;
        local.sizeOnDisk = 1'117'320'736;
        state->models().localStatus.set({{model.id, local}});
        WhisperModelStatus speech;
        speech.installed = true;
        speech.sizeOnDisk = 148'000'000;
        state->models().whisperStatus.set(speech);
        SupertonicStatus voice;
        voice.installed = true;
        voice.sizeOnDisk = 262'000'000;
        state->models().supertonicStatus.set(voice);
        const std::pair<ModelEngine, double> figures[] = {
            {ModelEngine::translation, 0.82}, {ModelEngine::recognition, 4.2}, {ModelEngine::voice, 2.6}};
        for (const auto& [engine, figure] : figures) {
            DeviceSpeed speed;
            speed.engine = engine;
            speed.model = SModelLine::model(state->ui(), state->models(), state->settings(), engine).id;
            speed.figure = figure;
            speed.at = std::chrono::sys_days{std::chrono::year{2026} / 12 / 28} + 12h;
            state->models().deviceSpeeds().record(speed);
        }
        main->drain();
    }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(ModelsTabOnTheDesktop, TheLocalPanelWithEveryModelInstalledAndMeasured) {
    switches({{"TOLVEX_UI_LANGUAGE", "en"}});
    state = make();
    installedAndMeasured();
    controller = std::make_unique<SettingsWindowController>(*state);
    controller->show(SettingsTab::provider, false, "local");
    QWidget* window = controller->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 20000))
        << "openbox did not frame the window";
    QTest::qWait(300);  // the frame's first paint
    main->drain();
    auto* panel = window->findChild<LocalModelsPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->findChild<QWidget*>(
                  "speed.translation." +
                  QString::fromStdString(
                      SModelLine::model(state->ui(), state->models(), state->settings(), ModelEngine::translation).id)),
              nullptr);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / "window-provider.png").string())));
    // The whole page, below the fold included.
    EXPECT_TRUE(panel->grab().save(QString::fromStdString((looksDir() / "window-provider-page.png").string())));
}

}  // namespace
}  // namespace tolvex::test
