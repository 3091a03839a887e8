#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "App/DebugEnvironment.hpp"
#include "Desktop/Hotkey.hpp"
#include "Kit/A/ABackground.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "Onboarding/WelcomeStepDot.hpp"
#include "Onboarding/WelcomeView.hpp"
#include "SettingsWindow/SModelLine.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using namespace WelcomeParts;

}  // namespace

QWidget* WelcomeView::stepsBar() {
    auto* bar = new QWidget;
    auto* row = bare(new QHBoxLayout(bar), 22);
    const auto& t = state_.t();
    for (const auto step : welcomeSteps) {
        const int index = static_cast<int>(step);
        const bool current = step == step_;
        auto* item = new QWidget;
        auto* line = bare(new QHBoxLayout(item), 8);
        line->addWidget(new WelcomeStepDot(index + 1, index < static_cast<int>(step_), current));
        line->addWidget(
            label(t("welcome.step." + std::to_string(index)), 13, FontWeight::regular, current ? A::fg : A::muted));
        row->addWidget(uiAnchor(item, "welcome.stepsBar." + std::to_string(index)));
    }
    row->addStretch(1);
    return bar;
}

}  // namespace tolvex
