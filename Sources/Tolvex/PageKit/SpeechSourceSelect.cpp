/*
 * Words the choice between the local and the cloud speech source. `cloud` reads the stored setting
 * anew on each call, so `noteKey` follows a change of the values without being told. `options`
 * looks at the installed models instead, and `missingText` combines both for callers that have no
 * picker object.
 */
#include "PageKit/SpeechSourceSelect.hpp"

#include <optional>

#include "LanguageModels/ProviderChoice.hpp"
#include "PageKit/LocalModelChoice.hpp"
#include "State/AppState.hpp"
#include "State/SpeechChoice.hpp"

namespace tolvex {

SpeechSourceSelect::SpeechSourceSelect(const AppState& state, const SettingsMap& values,
                                       const SettingsKeys::TextSetting& setting, bool voice)
    : state_(state), values_(values), setting_(setting), voice_(voice) {}

bool SpeechSourceSelect::cloud() const { return SpeechChoice::of(values_, setting_) == SpeechSource::cloud; }

std::vector<DSOption<std::string>> SpeechSourceSelect::options() const {
    // The voice and the recogniser have separate models, so `voice_` decides whose absence puts
    // the note on the local row. The cloud row gets no such note.
    const bool installed = voice_ ? state_.supertonicModels().isInstalled() : state_.whisperModels().isInstalled();
    const auto note = installed ? std::nullopt : std::optional<std::string>(state_.ui().t()("textTr.notDownloaded"));
    std::string cloudTitle(ModelSourceName::cloud);
    if (voice_) cloudTitle += " \u00B7 Extra Quality (" + state_.ui().t()("sub.beta") + ")";
    return {localRow("local", note, true), DSOption<std::string>::item("cloud", std::move(cloudTitle))};
}

std::string SpeechSourceSelect::noteKey() const {
    if (voice_) return cloud() ? "sub.extraVoiceBeta" : "speech.voiceLocalNote";
    return cloud() ? "speech.cloudNote" : "speech.localNote";
}

std::string SpeechSourceSelect::missingText(const AppState& state, const SettingsMap& values,
                                            const SettingsKeys::TextSetting& setting,
                                            const std::string& whisperMissing) {
    const bool cloud = SpeechChoice::of(values, setting) == SpeechSource::cloud;
    const auto& status = state.whisperStatus();
    // Tested before the download, so a source that has what it needs reports nothing even while a
    // download runs. `whisperMissing` is a text key, looked up below like the others.
    if (cloud ? state.whisperModels().vadInstalled() : status.installed) return {};
    if (status.downloading) return state.ui().t()("models.whisperDownloading");
    return state.ui().t()(cloud ? "speech.vadMissing" : whisperMissing);
}

}  // namespace tolvex
