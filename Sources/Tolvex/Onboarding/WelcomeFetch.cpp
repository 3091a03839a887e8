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

WelcomeView::Pending WelcomeView::pending() const {
    Pending pending;
    const auto& whisper = state_.whisperStatus();
    const auto& voice = state_.supertonicStatus();
    pending.whisper = wantWhisper_ && !whisper.installed && !whisper.downloading;
    pending.voice = wantVoice_ && !voice.installed && !voice.downloading;
    if (!mode_ || *mode_ == WelcomeMode::online) return pending;
    for (const auto& model : state_.localModels().catalog().models) {
        if (!wantLocal_.contains(model.id)) continue;
        const auto status = state_.localStatus().find(model.id);
        const bool missing =
            status == state_.localStatus().end() || (!status->second.installed && !status->second.downloading);
        if (missing) pending.local.push_back(model.id);
    }
    return pending;
}

WelcomeView::Keys WelcomeView::markChosenModel() {
    // A snapshot run pictures the flow and leaves the settings as they are.
    if (!mode_ || *mode_ == WelcomeMode::online || snapshot()) return {};
    const auto& models = state_.localModels().catalog().models;
    for (auto model = models.rbegin(); model != models.rend(); ++model) {
        if (!wantLocal_.contains(model->id)) continue;
        state_.save({{"localLlmModel", model->id}});
        return {"localLlmModel"};
    }
    return {};
}

void WelcomeView::download() {
    // A snapshot run downloads nothing.
    if (snapshot()) return;
    const auto work = pending();
    if (!work.local.empty()) saved_(markChosenModel());
    if (work.whisper) startWhisper();
    if (work.voice) startVoice();
    if (!work.local.empty()) startLocal(work.local);
    if (mode_ != WelcomeMode::online && mode_) measureAfterDownloads();
}

void WelcomeView::retryDownload(ModelEngine engine) {
    if (snapshot()) return;
    const auto work = pending();
    switch (engine) {
        case ModelEngine::recognition:
            if (work.whisper) startWhisper();
            break;
        case ModelEngine::voice:
            if (work.voice) startVoice();
            break;
        case ModelEngine::translation:
            if (work.local.empty()) break;
            saved_(markChosenModel());
            startLocal(work.local);
            break;
    }
    if (mode_ != WelcomeMode::online && mode_) measureAfterDownloads();
}

void WelcomeView::retryMeasurement(ModelEngine engine) {
    auto& diagnostics = state_.diagnostics();
    diagnostics.measure(diagnostics.targets(diagnostics.downloaded(engine)));
}

void WelcomeView::startWhisper() {
    downloads_.start([state = &state_, main = MainQueue::shared(), alive = QPointer(&state_)] {
        state->whisperModels().download(false);
        main->post([alive] {
            if (!alive || !alive->whisperModels().isInstalled()) return;
            alive->save({{"dictationEnabled", true}});
            alive->onSettingsSaved({"dictationEnabled"});
        });
    });
}

void WelcomeView::startVoice() {
    downloads_.start([state = &state_] { state->supertonicModels().download(false); });
}

void WelcomeView::startLocal(std::vector<std::string> ids) {
    localWanted_ = std::make_shared<std::atomic_bool>(true);
    downloads_.start([state = &state_, ids = std::move(ids), wanted = localWanted_] {
        for (const auto& id : ids) {
            if (!*wanted) return;
            state->localModels().download(id);
        }
    });
}

void WelcomeView::pauseLocalDownloads() {
    *localWanted_ = false;
    state_.whisperModels().pause();
    for (const auto& id : wantLocal_) state_.localModels().pause(id);
}

void WelcomeView::measureAfterDownloads() {
    // A snapshot run measures nothing.
    if (snapshot()) return;
    state_.diagnostics().measureAfterDownloads(std::chrono::seconds(pollSeconds));
}

}  // namespace tolvex
