#include "SettingsWindow/TabBadges.hpp"

#include "Interpreter/InterpreterModels.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "State/AppState.hpp"
#include "State/PermissionsStatus.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SpeechChoice.hpp"

namespace tolvex::TabBadges {

bool speechModelReady(const AppState& state, const SettingsDraft& draft, const SettingsKeys::TextSetting& setting) {
    const bool cloud = SpeechChoice::of(draft.values(), setting) == SpeechSource::cloud;
    return cloud ? state.models().whisperModels().vadInstalled() : state.models().whisperModels().isInstalled();
}

namespace {

bool voiceModelReady(const AppState& state, const SettingsDraft& draft) {
    return InterpreterModels::extraQuality(draft.values()) ? state.models().supertonicModels().markerInstalled()
                                                           : state.models().supertonicModels().isInstalled();
}

}  // namespace

bool modelMissing(const AppState& state, const SettingsDraft& draft, SettingsTab tab) {
    switch (tab) {
        case SettingsTab::voice:
            return draft.flag(SettingsKeys::dictationEnabled) &&
                   !speechModelReady(state, draft, SettingsKeys::dictationAsrProvider);
        case SettingsTab::interpreter:
            return !speechModelReady(state, draft, SettingsKeys::interpreterAsrProvider) ||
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
