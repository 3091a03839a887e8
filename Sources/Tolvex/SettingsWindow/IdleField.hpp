#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Settings/SettingsKeys.hpp"

class QWidget;

namespace tolvex {

class Localizer;
class SettingsDraft;

// How long a local engine's server may stay idle before it stops: a field labelled `label` with `hint`, holding a
// medium select at most 260 wide, of the minute `options` in their order ("idle.never"
// below 0, "idle.now" at 0, else "idle.minutes"), bound to the draft's `setting`. A stored value that is no option is
// left as it is. The field's anchor is "idle:" + its key.
QWidget* idleField(const Localizer& t, SettingsDraft& draft, const std::string& label, const std::string& hint,
                   const SettingsKeys::NumberSetting& setting, const std::vector<std::int64_t>& options);

}  // namespace tolvex
