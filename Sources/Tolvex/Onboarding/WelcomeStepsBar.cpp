#include "Onboarding/WelcomeStepsBar.hpp"

#include <QHBoxLayout>

#include <string>

#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Localization/Localizer.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "Onboarding/WelcomeStepDot.hpp"

namespace tolvex {

WelcomeStepsBar::WelcomeStepsBar(const Localizer& t, WelcomeStep current) {
    using namespace WelcomeParts;
    auto* row = bare(new QHBoxLayout(this), 22);
    for (const auto step : welcomeSteps) {
        const int index = static_cast<int>(step);
        const bool shown = step == current;
        auto* item = new QWidget;
        auto* line = bare(new QHBoxLayout(item), 8);
        line->addWidget(new WelcomeStepDot(index + 1, index < static_cast<int>(current), shown));
        line->addWidget(
            label(t("welcome.step." + std::to_string(index)), 13, FontWeight::regular, shown ? A::fg : A::muted));
        row->addWidget(uiAnchor(item, "welcome.stepsBar." + std::to_string(index)));
    }
    row->addStretch(1);
}

}  // namespace tolvex
