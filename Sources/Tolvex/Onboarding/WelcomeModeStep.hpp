#pragma once

#include "Onboarding/WelcomeMode.hpp"
#include "Onboarding/WelcomeStepPage.hpp"

namespace tolvex {

class AppState;
class WelcomeFlow;

// The first step: a card for each mode, the chosen one selected; a click chooses its mode.
class WelcomeModeStep : public WelcomeStepPage {
public:
    WelcomeModeStep(WelcomeFlow& flow, AppState& state);

private:
    QWidget* card(WelcomeMode mode);

    WelcomeFlow& flow_;
    AppState& state_;
};

}  // namespace tolvex
