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
#include "Onboarding/WelcomePlainButton.hpp"
#include "Onboarding/WelcomeView.hpp"
#include "SettingsWindow/SModelLine.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using namespace WelcomeParts;

}  // namespace

QWidget* WelcomeView::footer() {
    const auto& t = state_.t();
    auto* bar = new QWidget;
    auto* row = bare(new QHBoxLayout(bar), 0);
    const char* note = step_ == WelcomeStep::languages ? "welcome.background"
                       : step_ == WelcomeStep::finish  ? "welcome.keysLater"
                                                       : nullptr;
    if (note) row->addWidget(uiAnchor(label(t(note), 12, FontWeight::regular, A::subtle), "welcome.note"));
    row->addStretch(1);
    if (step_ == WelcomeStep::models) {
        auto* skipButton = new WelcomePlainButton(t("welcome.skip"), 14, A::muted);
        connect(skipButton, &QAbstractButton::clicked, this, [this] { skip(); });
        row->addWidget(uiAnchor(skipButton, "welcome.skip"));
        row->addSpacing(14);
    }
    if (step_ != WelcomeStep::mode) {
        auto* backButton = new AButton(t("welcome.back"), {Kind::secondary, Size::l, false});
        connect(backButton, &QAbstractButton::clicked, this, [this] { back(); });
        row->addWidget(uiAnchor(backButton, "welcome.back"));
        row->addSpacing(10);
    }
    const bool last = step_ == WelcomeStep::finish;
    auto* main = new AButton(t(last ? "welcome.openApp" : "welcome.continue"), {Kind::primary, Size::l, false});
    main->setEnabled(step_ != WelcomeStep::mode || mode_.has_value());
    connect(main, &QAbstractButton::clicked, this, [this] { goOn(); });
    row->addWidget(uiAnchor(main, last ? "welcome.openApp" : "welcome.continue"));
    mainButton_ = main;
    return bar;
}

}  // namespace tolvex
