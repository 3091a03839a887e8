#pragma once

#include <string>
#include <vector>

#include "Kit/DS/DSOption.hpp"
#include "SettingsSection/SPage.hpp"

namespace tolvex {

// The appearance section: the theme, the skin (one card per skin), the interface language, when the app has an
// entry among the running applications, and the opacities of the quick panel and of the grammar card. The theme,
// the skin and the taskbar entry are stored and applied the moment they are chosen; the language and the opacities
// go through the draft like every other setting, and the app takes the language up when the saved keys reach it.
class SAppearance : public SPage {
    Q_OBJECT

public:
    SAppearance(AppState& state, SettingsDraft& draft, OpenSubpage open, QWidget* parent = nullptr);

    // The fifteen opacities offered, 0.30 to 1.00 in steps of 0.05.
    static const std::vector<double>& opacities();
    // The offered opacity nearest to `value`; of two as near, the smaller.
    static double nearestOpacity(double value);
    // The interface language choices: as the system (named after the language the system would give), a separator,
    // then every language of the shared data's list, flagged as the app's language list flags it.
    static std::vector<DSOption<std::string>> languageChoices(const AppState& state);
    // Whether the interface language chosen in the draft would turn the layout's direction (to or from Arabic),
    // which only a restart does.
    static bool needsRestart(const SettingsDraft& draft);

    // Stores a choice of "theme", "uiSkin" or "dockIcon" at once and applies it to the running app. A choice the
    // settings file did not take stays an edit of the draft, which the next write saves.
    void saveAtOnce(const std::string& key, const std::string& value);

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* themeGroup();
    QWidget* skinCards();
    QWidget* languageGroup();
    QWidget* opacityGroup();
};

}  // namespace tolvex
