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
#include "Onboarding/WelcomeCard.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "Onboarding/WelcomeView.hpp"
#include "SettingsWindow/SModelLine.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using namespace WelcomeParts;

}  // namespace

QWidget* WelcomeView::modeStep() {
    auto* page = new QWidget;
    auto* stack = bare(new QVBoxLayout(page), 0);
    const auto& t = state_.t();
    stack->addWidget(heading(t("welcome.title"), t("welcome.subtitleA")));
    stack->addSpacing(22);
    auto* cards = new QWidget;
    auto* row = bare(new QHBoxLayout(cards), 10);
    for (const auto mode : welcomeModes) row->addWidget(modeCard(mode), 1);
    stack->addWidget(cards);
    return page;
}

QWidget* WelcomeView::modeCard(WelcomeMode mode) {
    const auto& t = state_.t();
    const std::string key = "welcome.mode." + std::string(rawValue(mode));
    auto* card = new WelcomeCard(A::surface, 14);
    card->select(mode_ == mode, A::sel);
    card->setAccessibleName(QString::fromStdString(t(key)));
    auto* stack = bare(new QVBoxLayout(card), 8);
    stack->setContentsMargins(16, 16, 16, 16);
    const auto icon = mode == WelcomeMode::local    ? std::pair{"shield", A::accent}
                      : mode == WelcomeMode::online ? std::pair{"cloud", A::cloud}
                                                    : std::pair{"grid", A::markText};
    stack->addWidget(iconTile(icon.first, icon.second));
    stack->addWidget(label(t(key), 15, FontWeight::semibold, std::nullopt, true));
    auto* description = label(t(key + "Desc"), 12.5, FontWeight::regular, A::muted, true);
    stack->addWidget(description);
    if (mode == WelcomeMode::online) {
        if (const auto hint = slowHint())
            stack->addWidget(uiAnchor(label(*hint, 12, FontWeight::medium, A::accent, true), "welcome.slowHint"));
    }
    stack->addSpacing(6);
    stack->addStretch(1);
    stack->addWidget(label(t(key + "Size", {{"size", SModelLine::gb(state_, size(mode))}}), 11, FontWeight::regular,
                           A::subtle, true));
    for (auto* child : card->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(card, &QAbstractButton::clicked, this, [this, mode] { choose(mode); });
    return uiAnchor(card, key);
}

}  // namespace tolvex
