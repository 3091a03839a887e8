#pragma once

#include "Settings/SettingsKeys.hpp"
#include "State/SettingsTab.hpp"

namespace tolvex {

class ModelsState;
class PermissionsStatus;
class SettingsDraft;

// Which sidebar tabs carry the attention dot: a tab whose edited settings need a model that is not installed, and
// the permissions tab once the permission states are known and one is missing.
namespace TabBadges {

// Whether the model that the recognition chosen by the draft's `setting` needs is installed (SpeechChoice): in the
// cloud the voice-activity model, here the recognition model.
bool speechModelReady(const ModelsState& models, const SettingsDraft& draft, const SettingsKeys::TextSetting& setting);
bool modelMissing(const ModelsState& models, const SettingsDraft& draft, SettingsTab tab);
bool badge(const ModelsState& models, const SettingsDraft& draft, const PermissionsStatus& permissions,
           SettingsTab tab);

}  // namespace TabBadges

}  // namespace tolvex
