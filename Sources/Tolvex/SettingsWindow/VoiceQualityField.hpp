#pragma once

#include <QWidget>

#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class KitContext;
class KitLabel;
class SettingsDraft;

// The field of the local voice's synthesis steps (interpreterTtsSteps): a slider from 2 to 12 by whole steps whose
// label names the steps the voice would run now. A move writes the draft a floating-point number.
class VoiceQualityField : public QWidget {
    Q_OBJECT

public:
    VoiceQualityField(const KitContext& ui, SettingsDraft& draft, QWidget* parent = nullptr);

    // The steps the label shows, as the voice reads them.
    static int shownSteps(const SettingsMap& values);

private:
    void refresh();

    const KitContext& ui_;
    SettingsDraft& draft_;
    KitLabel* label_ = nullptr;
};

}  // namespace tolvex
