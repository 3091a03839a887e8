#pragma once

#include "Onboarding/WelcomeMode.hpp"
#include "Onboarding/WelcomeStepPage.hpp"

namespace tolvex {

class KitContext;
class WelcomeFlow;

// The first step: a card for each mode, the chosen one selected; a click chooses its mode.
class WelcomeModeStep : public WelcomeStepPage {
public:
    WelcomeModeStep(WelcomeFlow& flow, const KitContext& ui);

private:
    QWidget* card(WelcomeMode mode);

    WelcomeFlow& flow_;
    const KitContext& ui_;
};

}  // namespace tolvex
