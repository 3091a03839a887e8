// The models section on the private 1366 × 768 desktop with a window manager (openbox), with all three local
// models installed and measured; its picture kept in the build's looks folder for a person to look at.
#include <gtest/gtest.h>

#include <chrono>

#include "Kit/A/AContainers.hpp"
#include "PageKit/SModelLine.hpp"
#include "PageKit/SModelStatus.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"
#include "Tolvex/State/ModelStatuses.hpp"
#include "support/ModelFileFixtures.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono;

TEST_F(SettingsDesktop, TheModelsSectionWithEveryModelInstalledAndRated) {
    for (const auto engine : ModelEngines::allCases) setModelStatus(*state, engine, true);
    // A fast translation, a recogniser that is fine and a slow voice: every kind of pill.
    const std::pair<ModelEngine, double> figures[] = {
        {ModelEngine::translation, 0.8}, {ModelEngine::recognition, 4.2}, {ModelEngine::voice, 2.6}};
    for (const auto& [engine, figure] : figures) {
        auto speed = speedOf(engine, SModelLine::model(state->ui(), state->models(), state->settings(), engine).id,
                             EngineDevice::cpu, figure);
        speed.at = sys_days{year{2026} / December / 17} + hours{12};
        state->models().deviceSpeeds().record(speed);
    }

    openOn(SettingsSection::models);
    looksAt(SettingsSection::models, "settings-models.png");
    int pills = 0;
    for (const SModelStatus* status : page()->findChildren<SModelStatus*>()) pills += status->pill() != nullptr;
    EXPECT_EQ(pills, 3);
}

}  // namespace
}  // namespace tolvex::test
