#pragma once

#include "ModelFiles/DeviceSpeed.hpp"
#include "Onboarding/WelcomeStepPage.hpp"

class QVBoxLayout;

namespace tolvex {

class KitContext;
class ModelsState;
class WelcomeFlow;

// The third step: a row for each model's speed on this computer, with a retry where a measurement or a download
// failed, and once the measurement is done the slowest model's hint.
class WelcomeModelsStep : public WelcomeStepPage {
public:
    WelcomeModelsStep(WelcomeFlow& flow, const KitContext& kit, const ModelsState& models);

    // Builds the speed rows again.
    bool refresh() override;

private:
    void fill();
    QWidget* speedRow(ModelEngine engine);
    QWidget* speedStatusView(ModelEngine engine);

    WelcomeFlow& flow_;
    const KitContext& kit_;
    const ModelsState& models_;
    QVBoxLayout* rows_ = nullptr;
};

}  // namespace tolvex
