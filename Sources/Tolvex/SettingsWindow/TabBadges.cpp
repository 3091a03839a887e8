#include "SettingsWindow/TabBadges.hpp"

#include <string>

#include "Interpreter/InterpreterModels.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "State/AppState.hpp"
#include "State/PermissionsStatus.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex::TabBadges {

bool speechModelReady(const AppState& state, const SettingsDraft& draft, const std::string& key) {
    const bool cloud = key == InterpreterModels::asrKey
                           ? InterpreterModels::isCloud(draft.values())
                           : SpeechSources::of(SettingsStore::string(draft.values(), key)) == SpeechSource::cloud;
    return cloud ? state.whisperModels().vadInstalled() : state.whisperModels().isInstalled();
}

namespace {

bool voiceModelReady(const AppState& state, const SettingsDraft& draft) {
    return InterpreterModels::extraQuality(draft.values()) ? state.supertonicModels().markerInstalled()
                                                           : state.supertonicModels().isInstalled();
}

}  // namespace

bool modelMissing(const AppState& state, const SettingsDraft& draft, SettingsTab tab) {
    switch (tab) {
        case SettingsTab::voice:
            return draft.flag(SettingsKeys::dictationEnabled) &&
                   !speechModelReady(state, draft, "dictationAsrProvider");
        case SettingsTab::interpreter:
            return !speechModelReady(state, draft, std::string(InterpreterModels::asrKey)) ||
                   (draft.flag(SettingsKeys::interpreterTtsEnabled) && !voiceModelReady(state, draft));
        default:
            return false;
    }
}

bool badge(const AppState& state, const SettingsDraft& draft, const PermissionsStatus& permissions, SettingsTab tab) {
    if (tab == SettingsTab::permissions) return permissions.loaded() && !permissions.allGranted();
    return modelMissing(state, draft, tab);
}

}  // namespace tolvex::TabBadges
