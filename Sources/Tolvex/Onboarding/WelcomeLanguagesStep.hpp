#pragma once

#include <string>

#include "ModelFiles/DeviceSpeed.hpp"
#include "Onboarding/WelcomeStatus.hpp"
#include "Onboarding/WelcomeStepPage.hpp"

class QVBoxLayout;

namespace tolvex {

class InterfaceState;
class WelcomeFlow;

// The second step: the spoken languages as chips with an add menu, the translation target, and a row for each
// model download the choice needs.
class WelcomeLanguagesStep : public WelcomeStepPage {
public:
    WelcomeLanguagesStep(WelcomeFlow& flow, const InterfaceState& ui);

    // Builds the download rows again.
    bool refresh() override;

private:
    void fill();
    QWidget* downloadRow(ModelEngine engine);
    // What a downloading row says: connecting, trying again and why, or the bytes so far.
    std::string downloadingText(const WelcomeRowStatus& status) const;

    WelcomeFlow& flow_;
    const InterfaceState& ui_;
    std::string shownNote_;  // the footer's note as the view was built
    QVBoxLayout* rows_ = nullptr;
};

}  // namespace tolvex
