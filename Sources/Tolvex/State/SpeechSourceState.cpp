// The app state's answers about where speech runs and whether its local models are there.
#include "Interpreter/InterpreterModels.hpp"
#include "State/AppState.hpp"
#include "State/SpeechChoice.hpp"

namespace tolvex {

SpeechSource AppState::speechSource(const SettingsKeys::TextSetting& setting) const {
    return SpeechChoice::of(settings_->store().all(), setting);
}

bool AppState::voiceReady() const { return voiceReady(settings_->store().all()); }

bool AppState::voiceReady(const SettingsMap& settings) const {
    if (InterpreterModels::extraQuality(settings)) return supertonicModels_->markerInstalled();
    return supertonicModels_->isInstalled();
}

void AppState::ensureSpeechDetector() {
    const bool cloud = speechSource(SettingsKeys::interpreterAsrProvider) == SpeechSource::cloud ||
                       speechSource(SettingsKeys::dictationAsrProvider) == SpeechSource::cloud;
    // A download task that has not ended yet is never replaced: that would wait for it on the main thread.
    if (cloud && !whisperModels_->vadInstalled() && !whisperStatus_.downloading && speechDetectorDownload_.done()) {
        speechDetectorDownload_ = Task<void>::spawn([models = whisperModels_.get()](std::stop_token stop) {
            std::stop_callback cancel(stop, [models] { models->cancel(); });
            models->download(true);
        });
    }
    if (InterpreterModels::extraQuality(settings_->store().all()) && !supertonicModels_->markerInstalled() &&
        !supertonicStatus_.downloading && watermarkDownload_.done()) {
        watermarkDownload_ = Task<void>::spawn([models = supertonicModels_.get()] { models->download(true); });
    }
}

}  // namespace tolvex
