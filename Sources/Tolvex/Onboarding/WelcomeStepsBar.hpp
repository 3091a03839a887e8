#pragma once

#include <QWidget>

#include "Onboarding/WelcomeMode.hpp"

namespace tolvex {

class Localizer;

// The steps in a row above the step: each its mark (a check once done, else its number) and its name.
class WelcomeStepsBar : public QWidget {
public:
    WelcomeStepsBar(const Localizer& t, WelcomeStep current);
};

}  // namespace tolvex
