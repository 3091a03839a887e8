#pragma once

#include <string>
#include <vector>

#include "Kit/Popups/AMenu.hpp"

namespace tolvex {

class KitContext;
class SettingsDraft;

// The dictation page's languages button: its label and " ▾" on a soft rounded ground, opening a menu of any
// language, the main language and, once there is one, the extra languages. Every choice writes the draft at once.
class DictationLanguagesMenu : public AMenu {
    Q_OBJECT

public:
    DictationLanguagesMenu(const KitContext& ui, SettingsDraft& draft, const std::string& label,
                           QWidget* parent = nullptr);

    // The menu as it opens now: any language, the main languages, then (unless any) the other languages checked
    // when extra. Ids are positions.
    static std::vector<AMenuEntry> entries(const KitContext& ui, SettingsDraft& draft);
};

}  // namespace tolvex
