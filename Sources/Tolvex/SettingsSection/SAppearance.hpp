#pragma once

#include <string>

#include "SettingsSection/SPage.hpp"

namespace tolvex {

class SettingsState;
class SharedData;

// The appearance section: the theme, the skin (one card per skin), the interface language, when the app has an
// entry among the running applications, and the opacities of the quick panel and of the grammar card. The theme,
// the skin and the taskbar entry are stored and applied the moment they are chosen; the language and the opacities
// go through the draft like every other setting, and the app takes the language up when the saved keys reach it.
class SAppearance : public SPage {
    Q_OBJECT

public:
    SAppearance(InterfaceState& ui, SettingsState& settings, const SharedData& shared, SettingsDraft& draft,
                OpenSubpage open, QWidget* parent = nullptr);

    // Stores a choice of "theme" or "uiSkin" at once and applies it to the running app. A choice the
    // settings file did not take stays an edit of the draft, which the next write saves.
    void saveAtOnce(const std::string& key, const std::string& value);

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* themeGroup();
    QWidget* skinCards();
    QWidget* languageGroup();
    QWidget* opacityGroup();

    SettingsState& settings_;
    const SharedData& shared_;
};

}  // namespace tolvex
