#include "PageKit/SpeechSourceSelect.hpp"

#include <optional>

#include "Kit/Base/KitContext.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "PageKit/LocalModelChoice.hpp"
#include "State/ModelsState.hpp"
#include "State/SpeechChoice.hpp"

namespace tolvex {

SpeechSourceSelect::SpeechSourceSelect(const KitContext& kit, const ModelsState& models, const SettingsMap& values,
                                       const SettingsKeys::TextSetting& setting, bool voice)
    : kit_(kit), models_(models), values_(values), setting_(setting), voice_(voice) {}

bool SpeechSourceSelect::cloud() const { return SpeechChoice::of(values_, setting_) == SpeechSource::cloud; }

std::vector<DSOption<std::string>> SpeechSourceSelect::options() const {
    const bool installed = voice_ ? models_.supertonicModels().isInstalled() : models_.whisperModels().isInstalled();
    const auto note = installed ? std::nullopt : std::optional<std::string>(kit_.t()("textTr.notDownloaded"));
    std::string cloudTitle(ModelSourceName::cloud);
    if (voice_) cloudTitle += " \u00B7 Extra Quality (" + kit_.t()("sub.beta") + ")";
    return {localRow("local", note, true), DSOption<std::string>::item("cloud", std::move(cloudTitle))};
}

std::string SpeechSourceSelect::noteKey() const {
    if (voice_) return cloud() ? "sub.extraVoiceBeta" : "speech.voiceLocalNote";
    return cloud() ? "speech.cloudNote" : "speech.localNote";
}

std::string SpeechSourceSelect::missingText(const KitContext& kit, const ModelsState& models, const SettingsMap& values,
                                            const SettingsKeys::TextSetting& setting,
                                            const std::string& whisperMissing) {
    const bool cloud = SpeechChoice::of(values, setting) == SpeechSource::cloud;
    const auto& status = models.whisperStatus();
    if (cloud ? models.whisperModels().vadInstalled() : status.installed) return {};
    if (status.downloading) return kit.t()("models.whisperDownloading");
    return kit.t()(cloud ? "speech.vadMissing" : whisperMissing);
}

}  // namespace tolvex
