#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QGraphicsOpacityEffect;

namespace tolvex {

class HotkeyCenter;
class KitContext;
class KitLabel;
class ModelsState;
class SettingsDraft;
class SettingsState;
class SharedData;

// The hotkeys tab: the seven global hotkeys as recorder fields in a grid of as many columns as fit, each with its
// label and hint, then how recording works. The dictation hotkey is dimmed, never disabled, with the reason under
// it while dictation cannot run (switched off, or its model missing); the reason follows the draft and the
// models at once. The fields edit the draft only. Main thread only.
class HotkeysTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int minColumnWidth = 240;
    static constexpr int gap = 16;
    static constexpr double dimmedOpacity = 0.45;

    HotkeysTab(const KitContext& ui, const ModelsState& models, const SettingsState& settings, const SharedData& shared,
               SettingsDraft& draft, HotkeyCenter& center, QWidget* parent = nullptr);

    // Why the hotkey of `key` cannot act now, in the interface language; none when it can.
    static std::optional<std::string> offReason(const KitContext& ui, const ModelsState& models,
                                                const SettingsDraft& draft, std::string_view key);

private:
    struct Cell {
        std::string key;
        QGraphicsOpacityEffect* dim;
        KitLabel* reason;
    };
    QWidget* cell(std::string_view key, std::string_view label, HotkeyCenter& center);
    void follow();

    const KitContext& ui_;
    const ModelsState& models_;
    const SettingsState& settings_;
    const SharedData& shared_;
    SettingsDraft& draft_;
    std::vector<Cell> cells_;
};

}  // namespace tolvex
