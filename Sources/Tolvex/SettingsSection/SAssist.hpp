#pragma once

#include "SettingsSection/SPage.hpp"

namespace tolvex {

// The writing assistant's section: its two switches (usable only while the model chosen for it can run), where it
// runs, its own instruction, and its hotkeys as they stand, which the hotkeys section changes.
class SAssist : public SPage {
    Q_OBJECT

public:
    SAssist(AppState& state, SettingsDraft& draft, OpenSubpage open, QWidget* parent = nullptr);

protected:
    void build(QVBoxLayout* column) override;
};

}  // namespace tolvex
