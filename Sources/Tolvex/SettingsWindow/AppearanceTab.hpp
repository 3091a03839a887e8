#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "Settings/SettingsKeys.hpp"

namespace tolvex {

class AppearancePreview;
class InterfaceState;
class KitLabel;
class SettingsDraft;
class SettingsState;
class SharedData;
class SkinPicker;

// The appearance tab of the settings window: the interface language, the theme, the skin and the taskbar entry,
// then the opacities of the quick panel and the grammar card over a live preview. The theme, the skin and the
// taskbar entry are stored and applied the moment they are chosen, so they never count as unsaved edits; the
// language and the opacities wait in the draft for Save. It follows the draft at once. Main thread only.
class AppearanceTab : public QWidget {
    Q_OBJECT

public:
    AppearanceTab(InterfaceState& ui, SettingsState& settings, const SharedData& shared, SettingsDraft& draft,
                  QWidget* parent = nullptr);

    // The whole percentage an opacity shows: the draft's reading times 100, rounded half away from zero.
    static int percent(const SettingsDraft& draft, const SettingsKeys::NumberSetting& setting);

    SkinPicker* skinPicker() const { return skins_; }
    KitLabel* restartNote() const { return restart_; }
    AppearancePreview* preview() const { return preview_; }

private:
    QWidget* choicesCard();
    QWidget* languageChoice();
    QWidget* opacityCard();
    void refresh();

    struct OpacityLabel {
        KitLabel* label;
        SettingsKeys::NumberSetting setting;
        std::string title;
    };

    InterfaceState& ui_;
    SettingsState& settings_;
    const SharedData& shared_;
    SettingsDraft& draft_;
    SkinPicker* skins_ = nullptr;
    KitLabel* restart_ = nullptr;
    AppearancePreview* preview_ = nullptr;
    std::vector<OpacityLabel> opacityLabels_;
};

}  // namespace tolvex
