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

namespace {

APill::Kind pillKind(SpeedRating rating) {
    switch (rating) {
        case SpeedRating::fast:
            return APill::Kind::ok;
        case SpeedRating::fine:
            return APill::Kind::warn;
        case SpeedRating::slow:
            return APill::Kind::bad;
    }
    return APill::Kind::bad;
}

}  // namespace

std::int64_t WelcomeView::size(WelcomeMode mode) const {
    std::int64_t bytes = state_.supertonicStatus().total;
    if (mode == WelcomeMode::online) return bytes;
    const auto& models = state_.localModels().catalog().models;
    return bytes + state_.whisperStatus().total + (models.empty() ? 0 : models.front().approxBytes);
}

WelcomeView::RowStatus WelcomeView::rowStatus(ModelEngine engine) const {
    switch (engine) {
        case ModelEngine::recognition: {
            const auto& status = state_.whisperStatus();
            return {status.installed, status.downloading, status.received,   status.total,
                    status.error,     status.phase,       status.retryReason};
        }
        case ModelEngine::voice: {
            const auto& status = state_.supertonicStatus();
            return {status.installed, status.downloading, status.received,   status.total,
                    status.error,     status.phase,       status.retryReason};
        }
        case ModelEngine::translation: {
            const auto& models = state_.localModels().catalog().models;
            if (models.empty()) return {};
            const auto status = state_.localStatus().find(models.front().id);
            if (status == state_.localStatus().end()) return {false, false, 0, models.front().approxBytes, {}};
            const auto& found = status->second;
            return {found.installed, found.downloading, found.received,   found.total,
                    found.error,     found.phase,       found.retryReason};
        }
    }
    return {};
}

WelcomeView::SpeedStatus WelcomeView::speedStatus(ModelEngine engine) const {
    const auto model = SModelLine::model(state_, engine);
    const auto& diagnostics = state_.diagnostics();
    if (diagnostics.measuring(engine, model.id)) {
        double fraction = 0;
        const auto& progress = diagnostics.progress();
        if (diagnostics.currentDevice(engine, model.id) && progress) fraction = progress->share();
        return {SpeedStatus::Form::measuring, fraction, APill::Kind::neu, ""};
    }
    const auto& t = state_.t();
    const auto speed = SModelLine::speed(state_, engine);
    if (speed && speed->failed) return {SpeedStatus::Form::failed, 0, APill::Kind::bad, t("welcome.measureFailed")};
    if (!speed) {
        // "Waiting" only for what comes: a download on its way, or a measurement queued after the downloads.
        const auto status = need(engine);
        const bool measured = diagnostics.afterDownloads() == ModelDiagnostics::AfterDownloads::done;
        if (status == Need::failed || (status == Need::ready && measured))
            return {SpeedStatus::Form::unmeasured, 0, APill::Kind::neu, t("welcome.notMeasured")};
        return {SpeedStatus::Form::waiting, 0, APill::Kind::neu, t("welcome.waits")};
    }
    // The model line without its size: what remains is the speed.
    const std::string separator = " · ";
    const auto meta = SModelLine::meta(state_, engine, true);
    const auto size = meta.find(separator);
    std::string text = t(speed->device == EngineDevice::gpu ? "s.mo.gpu" : "device.processor");
    if (size != std::string::npos) text += separator + meta.substr(size + separator.size());
    return {SpeedStatus::Form::rated, 0, pillKind(SpeedRatings::of(engine, speed->figure)), text};
}

WelcomeView::Need WelcomeView::need(ModelEngine engine) const {
    const auto status = rowStatus(engine);
    if (status.installed) return Need::ready;
    if (!status.downloading && status.error) return Need::failed;
    return Need::coming;
}

std::optional<std::string> WelcomeView::needNote(ModelEngine engine) const {
    switch (need(engine)) {
        case Need::ready:
            return std::nullopt;
        case Need::coming:
            return state_.t()("welcome.waitsFor." + name(engine));
        case Need::failed:
            return state_.t()("welcome.needs." + name(engine));
    }
    return std::nullopt;
}

std::optional<std::string> WelcomeView::slowHint() const {
    const auto slow = state_.diagnostics().slowModels();
    if (slow.empty()) return std::nullopt;
    const auto& [model, speed] = slow.front();
    const auto& t = state_.t();
    const auto speedText = t("device.speed." + name(model.engine), {{"sec", SModelLine::seconds(state_, speed.figure)},
                                                                    {"device", DeviceNames::name(speed.device, t)}});
    return t("welcome.slowHint", {{"model", model.name}, {"speed", speedText}});
}

std::vector<ModelEngine> WelcomeView::downloadEngines() const {
    std::vector<ModelEngine> engines;
    if (wantWhisper_) engines.push_back(ModelEngine::recognition);
    if (mode_ && *mode_ != WelcomeMode::online) engines.push_back(ModelEngine::translation);
    engines.push_back(ModelEngine::voice);
    return engines;
}

std::vector<ModelEngine> WelcomeView::speedEngines() const {
    std::vector<ModelEngine> engines;
    if (mode_ && *mode_ != WelcomeMode::online) engines.push_back(ModelEngine::translation);
    if (wantWhisper_) engines.push_back(ModelEngine::recognition);
    engines.push_back(ModelEngine::voice);
    return engines;
}

std::vector<std::string> WelcomeView::waitingNotes() const {
    std::vector<std::string> notes;
    for (const auto engine : downloadEngines()) {
        if (auto note = needNote(engine)) notes.push_back(std::move(*note));
    }
    return notes;
}

}  // namespace tolvex
