#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "App/DebugEnvironment.hpp"
#include "Desktop/Hotkey.hpp"
#include "Kit/A/ABackground.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "Onboarding/WelcomeView.hpp"
#include "SettingsWindow/SModelLine.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using namespace WelcomeParts;

}  // namespace

bool WelcomeView::snapshot() const { return DebugEnvironment::value("TOLVEX_SNAPSHOT").has_value(); }

std::optional<std::string> WelcomeView::defaultLocalModel(const LocalLlmCatalog& catalog) {
    const auto& models = catalog.models;
    if (models.empty()) return std::nullopt;
    for (const auto& model : models) {
        const bool fit =
            std::ranges::all_of(std::array{"grammar", "style", "completion", "translation"}, [&](auto task) {
                const auto quality = model.quality.find(task);
                return quality != model.quality.end() && quality->second != "none";
            });
        if (fit) return model.id;
    }
    return models.back().id;
}

void WelcomeView::choose(WelcomeMode mode) {
    mode_ = mode;
    wantWhisper_ = mode != WelcomeMode::online;
    wantVoice_ = true;
    // The cloud needs no local model: what was downloading for another mode stops, its partial files kept for
    // when the user comes back to it.
    if (mode == WelcomeMode::online) pauseLocalDownloads();
    rebuild();
}

void WelcomeView::setStep(WelcomeStep step) {
    step_ = step;
    rebuild();
    stepShown();
}

void WelcomeView::stepShown() {
    if (step_ == WelcomeStep::languages && pending().any()) download();
    if (step_ == WelcomeStep::models) measureAfterDownloads();
}

void WelcomeView::goOn() {
    switch (step_) {
        case WelcomeStep::mode:
            if (mode_) setStep(WelcomeStep::languages);
            return;
        case WelcomeStep::languages:
            if (pending().any()) download();
            setStep(WelcomeStep::models);
            return;
        case WelcomeStep::models:
            setStep(WelcomeStep::finish);
            return;
        case WelcomeStep::finish:
            openApp();
            return;
    }
}

void WelcomeView::back() {
    if (step_ == WelcomeStep::mode) return;
    setStep(static_cast<WelcomeStep>(static_cast<int>(step_) - 1));
}

void WelcomeView::skip() {
    state_.diagnostics().cancel();
    setStep(WelcomeStep::finish);
}

WelcomeView::Keys WelcomeView::applyChoice() {
    if (!mode_) return {};
    Keys changed{"welcomeDone"};
    state_.save({{"welcomeDone", true}});
    const auto patch = WelcomeModes::speechSettings(*mode_, wantWhisper_, state_.whisperModels().isInstalled());
    if (!patch.empty()) {
        state_.save(patch);
        for (const auto& [key, value] : patch) changed.insert(key);
    }
    if (!state_.supertonicModels().isInstalled() && !state_.supertonicStatus().downloading && !snapshot()) {
        downloads_.start([models = &state_.supertonicModels()] { models->download(false); });
    }
    if (*mode_ != WelcomeMode::online) measureAfterDownloads();
    changed.merge(markChosenModel());
    return changed;
}

void WelcomeView::openApp() {
    AppState& state = state_;
    finish_(applyChoice());
    state.mainWindowOpener();
}

void WelcomeView::signIn() {
    AppState& state = state_;
    const auto open = openSettings;
    finish_(applyChoice());
    open(SettingsSection::account, std::nullopt);
    state.mainWindowOpener();
}

}  // namespace tolvex
