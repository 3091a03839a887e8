#include "State/SpeechChoice.hpp"

#include "Interpreter/InterpreterModels.hpp"
#include "Settings/SettingsStore.hpp"

namespace tolvex::SpeechChoice {

SpeechSource of(const SettingsMap& settings, const SettingsKeys::TextSetting& setting) {
    if (setting.key == SettingsKeys::interpreterAsrProvider.key) return InterpreterModels::recognition(settings);
    if (setting.key == SettingsKeys::interpreterTtsProvider.key) return InterpreterModels::voice(settings);
    return SpeechSources::of(SettingsStore::text(settings, setting));
}

}  // namespace tolvex::SpeechChoice
