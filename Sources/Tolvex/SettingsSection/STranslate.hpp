#pragma once

#include "SettingsSection/SPage.hpp"

namespace tolvex {

class AppState;

// The translation section: the target language, the automatic source and the recent languages, where translation
// runs, and the instruction of every style.
class STranslate : public SPage {
    Q_OBJECT

public:
    STranslate(AppState& state, SettingsDraft& draft, OpenSubpage open, QWidget* parent = nullptr);

    // What turning the automatic source off stores: a fixed language other than the target.
    static std::string fixedSource(const SettingsDraft& draft);

protected:
    void build(QVBoxLayout* column) override;

private:
    AppState& state_;
};

}  // namespace tolvex
