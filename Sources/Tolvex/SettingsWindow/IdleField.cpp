#include "SettingsWindow/IdleField.hpp"

#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "PageKit/SChoices.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

QWidget* idleField(const Localizer& t, SettingsDraft& draft, const std::string& label, const std::string& hint,
                   const SettingsKeys::NumberSetting& setting, const std::vector<std::int64_t>& options) {
    const std::string key(setting.key);
    auto* select =
        new DSSelect<std::int64_t>({[&draft, setting] { return draft.integer(setting); },
                                    [&draft, key](const std::int64_t& minutes) { draft.setInt(key, minutes); }},
                                   SChoices::idle(t, options, "idle.minutes"), DSSize::md);
    select->setMaximumWidth(260);
    // The select names itself after its choice: the field carries the setting's anchor.
    return uiAnchor(new SettingsField(label, hint, nullptr, select), "idle:" + key);
}

}  // namespace tolvex
