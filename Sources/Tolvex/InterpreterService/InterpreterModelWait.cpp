#include "InterpreterService/InterpreterModelWait.hpp"

#include <algorithm>

#include "InterpreterService/InterpreterObserved.hpp"
#include "ModelFiles/DownloadWaitText.hpp"
#include "State/AppState.hpp"
#include "State/ModelJobs.hpp"

namespace tolvex {

void InterpreterModelWait::begin(bool cloud) {
    cloud_ = cloud;
    if (cloud) state_.ensureSpeechDetector();
    shown_.message.set(text());
}

bool InterpreterModelWait::follow() {
    if (!waiting()) return false;
    const WhisperModelManager& models = state_.whisperModels();
    if (cloud_ ? models.vadInstalled() : models.isInstalled()) return true;
    shown_.message.set(text());
    return false;
}

bool InterpreterModelWait::failed() const {
    const auto& status = state_.whisperStatus();
    return waiting() && !status.downloading && status.error.has_value();
}

void InterpreterModelWait::retry() {
    if (!waiting()) return;
    if (cloud_)
        state_.ensureSpeechDetector();
    else
        state_.modelJobs().downloadRecognition([](AppState&) {});
}

bool InterpreterModelWait::waiting() const {
    return shown_.modelMissing() && !shown_.running() && shown_.status() == InterpreterObserved::Status::error;
}

std::string InterpreterModelWait::text() const {
    const auto& status = state_.whisperStatus();
    const auto& t = state_.ui().t();
    if (status.downloading) return t(cloud_ ? "interp.vadWaiting" : "interp.modelWaiting", {{"status", progress()}});
    if (status.error) return t(cloud_ ? "interp.vadFailed" : "interp.modelDownloadFailed", {{"error", *status.error}});
    return t(cloud_ ? "interp.vadMissing" : "interp.modelMissing");
}

std::string InterpreterModelWait::progress() const {
    const auto& status = state_.whisperStatus();
    const auto& t = state_.ui().t();
    if (status.phase == DownloadPhase::receiving) {
        const auto percent = status.total >= 1 ? std::clamp<std::int64_t>(status.received * 100 / status.total, 0, 100)
                                               : std::int64_t{0};
        return t("download.percent", {{"percent", std::to_string(percent)}});
    }
    // A download whose phase is not told yet is still connecting.
    return DownloadWaitText::of(t, status.phase.value_or(DownloadPhase::connecting), status.retryReason,
                                status.fromMirror)
        .value_or(std::string());
}

}  // namespace tolvex
