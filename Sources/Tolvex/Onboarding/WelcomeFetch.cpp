/*
 * Compares the choice with the models' states, starts the downloads still needed through
 * ModelJobs, and then asks the diagnostics to measure. Both download() and retryDownload() start
 * from pending(), so a model that is installed or on its way is not started again. The local
 * models share one task that takes them in turn and can be stopped between two of them. The choice
 * is held by reference, so each call sees what is chosen at that moment.
 */
#include "Onboarding/WelcomeFetch.hpp"

#include <chrono>

#include "App/DebugEnvironment.hpp"
#include "State/ModelJobs.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

WelcomeFetch::WelcomeFetch(SettingsState& settings, ModelsState& models, ModelJobs& downloads,
                           const WelcomeChoice& choice, std::function<void(const Keys&)> saved)
    : settings_(settings), models_(models), downloads_(downloads), choice_(choice), saved_(std::move(saved)) {}

bool WelcomeFetch::snapshot() { return DebugEnvironment::value("TOLVEX_SNAPSHOT").has_value(); }

WelcomePending WelcomeFetch::pending() const {
    WelcomePending pending;
    const auto& whisper = models_.whisperStatus();
    const auto& voice = models_.supertonicStatus();
    pending.whisper = choice_.wantWhisper && !whisper.installed && !whisper.downloading;
    pending.voice = choice_.wantVoice && !voice.installed && !voice.downloading;
    // Online leaves the local list empty, even when wantLocal still holds ids from another mode.
    if (!choice_.runsLocally()) return pending;
    for (const auto& model : models_.localModels().catalog().models) {
        if (!choice_.wantLocal.contains(model.id)) continue;
        const auto status = models_.localStatus().find(model.id);
        // A model without a status entry counts as missing, just like one that is neither
        // installed nor downloading.
        const bool missing =
            status == models_.localStatus().end() || (!status->second.installed && !status->second.downloading);
        if (missing) pending.local.push_back(model.id);
    }
    return pending;
}

WelcomeFetch::Keys WelcomeFetch::markChosenModel() {
    if (!choice_.runsLocally()) return {};
    const auto& models = models_.localModels().catalog().models;
    // Walks the catalogue backwards, so the first hit is the chosen model that stands last: with
    // a, b, c in the catalogue and a and b chosen, c is passed over and b is saved.
    for (auto model = models.rbegin(); model != models.rend(); ++model) {
        if (!choice_.wantLocal.contains(model->id)) continue;
        settings_.save({{"localLlmModel", model->id}});
        return {"localLlmModel"};
    }
    return {};
}

void WelcomeFetch::download() {
    // A snapshot run downloads nothing.
    if (snapshot()) return;
    const auto work = pending();
    // The setting is saved before saved_ reports its key, since the argument is evaluated first.
    if (!work.local.empty()) saved_(markChosenModel());
    if (work.whisper) startWhisper();
    if (work.voice) startVoice();
    if (!work.local.empty()) startLocal(work.local);
    if (choice_.runsLocally()) measureAfterDownloads();
}

void WelcomeFetch::retryDownload(ModelEngine engine) {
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
    if (choice_.runsLocally()) measureAfterDownloads();
}

void WelcomeFetch::retryMeasurement(ModelEngine engine) {
    auto& diagnostics = models_.diagnostics();
    diagnostics.measure(diagnostics.targets(diagnostics.downloaded(engine)));
}

void WelcomeFetch::startWhisper() {
    downloads_.downloadRecognition([settings = &settings_] {
        settings->save({{"dictationEnabled", true}});
        settings->onSaved({"dictationEnabled"});
    });
}

void WelcomeFetch::startVoice() {
    downloads_.start([models = &models_] { models->supertonicModels().download(false); });
}

void WelcomeFetch::startLocal(std::vector<std::string> ids) {
    // A new flag for each task: one stopped earlier keeps its own false flag, where setting a
    // shared flag back to true would let it go on.
    localWanted_ = std::make_shared<std::atomic_bool>(true);
    // The task holds its ids and a share of the flag itself, so neither depends on this object
    // still being there.
    downloads_.start([models = &models_, ids = std::move(ids), wanted = localWanted_] {
        for (const auto& id : ids) {
            // Looked at only between two models; the one being downloaded is stopped by the pause
            // calls in pauseLocalDownloads().
            if (!*wanted) return;
            models->localModels().download(id);
        }
    });
}

// The flag is cleared before the pauses, so that a task whose current download ends through them
// finds it false and does not go on to the next model.
void WelcomeFetch::pauseLocalDownloads() {
    *localWanted_ = false;
    models_.whisperModels().pause();
    for (const auto& id : choice_.wantLocal) models_.localModels().pause(id);
}

void WelcomeFetch::measureAfterDownloads() {
    // A snapshot run measures nothing.
    if (snapshot()) return;
    models_.diagnostics().measureAfterDownloads(std::chrono::seconds(pollSeconds));
}

void WelcomeFetch::downloadMissingVoice() {
    if (!models_.supertonicModels().isInstalled() && !models_.supertonicStatus().downloading && !snapshot()) {
        downloads_.start([models = &models_.supertonicModels()] { models->download(false); });
    }
}

}  // namespace tolvex
