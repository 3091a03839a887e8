#include "SettingsWindow/TabBadges.hpp"

#include "State/ModelsState.hpp"
#include "State/PermissionsStatus.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SpeechChoice.hpp"

namespace tolvex::TabBadges {

bool speechModelReady(const ModelsState& models, const SettingsDraft& draft, const SettingsKeys::TextSetting& setting) {
    const bool cloud = SpeechChoice::of(draft.values(), setting) == SpeechSource::cloud;
    return cloud ? models.whisperModels().vadInstalled() : models.whisperModels().isInstalled();
}

bool modelMissing(const ModelsState& models, const SettingsDraft& draft, SettingsTab tab) {
    switch (tab) {
        case SettingsTab::voice:
            return draft.flag(SettingsKeys::dictationEnabled) &&
                   !speechModelReady(models, draft, SettingsKeys::dictationAsrProvider);
        case SettingsTab::interpreter:
            return !speechModelReady(models, draft, SettingsKeys::interpreterAsrProvider) ||
                   (draft.flag(SettingsKeys::interpreterTtsEnabled) && !models.voiceReady(draft.values()));
        default:
            return false;
    }
}

bool badge(const ModelsState& models, const SettingsDraft& draft, const PermissionsStatus& permissions,
           SettingsTab tab) {
    if (tab == SettingsTab::permissions) return permissions.loaded() && !permissions.allGranted();
    return modelMissing(models, draft, tab);
}

}  // namespace tolvex::TabBadges
