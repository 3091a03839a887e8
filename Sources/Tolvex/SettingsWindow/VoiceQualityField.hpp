#pragma once

#include <QWidget>

#include <string>

#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class AppState;
class KitLabel;
class SettingsDraft;

// The field of the local voice's synthesis steps under `key`: a slider from 2 to 12 by whole steps whose label
// names the steps the voice would run now. A move writes the draft a floating-point number.
class VoiceQualityField : public QWidget {
    Q_OBJECT

public:
    VoiceQualityField(AppState& state, SettingsDraft& draft, std::string key, QWidget* parent = nullptr);

    // The steps the label shows for the stored value: 8 without a positive number, else rounded into 2 ... 12.
    static int shownSteps(const SettingsMap& values, const std::string& key);

private:
    void refresh();

    AppState& state_;
    SettingsDraft& draft_;
    const std::string key_;
    KitLabel* label_ = nullptr;
};

}  // namespace tolvex
