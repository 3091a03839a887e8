#pragma once

#include <string>

#include "SettingsSection/SPage.hpp"

namespace tolvex {

class HotkeyCenter;
class SettingsState;
class SharedData;

// The hotkeys section: the seven global hotkeys in two groups, each with its recorder, a warning while two of them
// are the same (the draft then holds their changes back), and the main window's fixed shortcuts for reference.
class SHotkeys : public SPage {
    Q_OBJECT

public:
    SHotkeys(InterfaceState& ui, const SharedData& shared, const SettingsState& settings, SettingsDraft& draft,
             OpenSubpage open, HotkeyCenter& center, QWidget* parent = nullptr);

    // Whether the page shows the warning that two hotkeys clash.
    bool showsDuplicates() const { return duplicates_; }

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* hotkeyRow(const std::string& key) const;
    QWidget* fixedRows() const;

    const SharedData& shared_;
    const SettingsState& settings_;
    HotkeyCenter& center_;
    bool duplicates_ = false;
};

}  // namespace tolvex
