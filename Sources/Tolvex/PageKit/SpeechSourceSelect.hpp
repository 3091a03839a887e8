#pragma once

#include <string>
#include <vector>

#include "Kit/DS/DSOption.hpp"
#include "Settings/SettingsKeys.hpp"
#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class KitContext;
class ModelsState;

// What a speech-source picker ("local" or "cloud") shows for one source setting: the recogniser's source, or with
// `voice` the voice that speaks translations. Holds references: the texts, the models and the
// values must outlive it.
class SpeechSourceSelect {
public:
    SpeechSourceSelect(const KitContext& kit, const ModelsState& models, const SettingsMap& values,
                       const SettingsKeys::TextSetting& setting, bool voice);
    SpeechSourceSelect(const KitContext&, const ModelsState&, SettingsMap&&, const SettingsKeys::TextSetting&,
                       bool) = delete;

    // The source as the work reads it (SpeechChoice): for the dictation only a stored "cloud" is the cloud.
    bool cloud() const;
    // The local source (noted while its model is not downloaded), then the cloud; both enabled.
    std::vector<DSOption<std::string>> options() const;
    // The text key of the note under the picker (the voice's cloud adds its warning above it).
    std::string noteKey() const;

    // What a tab shows while the chosen source cannot run for a missing model, or empty: the local recogniser
    // needs its model (else `whisperMissing`), the cloud only the voice-activity model; either is told as
    // downloading while the recognition models download.
    static std::string missingText(const KitContext& kit, const ModelsState& models, const SettingsMap& values,
                                   const SettingsKeys::TextSetting& setting, const std::string& whisperMissing);

private:
    const KitContext& kit_;
    const ModelsState& models_;
    const SettingsMap& values_;
    const SettingsKeys::TextSetting setting_;
    const bool voice_;
};

}  // namespace tolvex
