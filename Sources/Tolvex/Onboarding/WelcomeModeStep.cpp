/*
 * Lays out the page where one of the three modes is picked: a heading over a row of cards. Each
 * card reads the current choice, the slow-model hint and the download size from the flow while it
 * is being built, and nothing here updates it afterwards. A click changes nothing on the card
 * itself; it hands the mode to the flow.
 */
#include "Onboarding/WelcomeModeStep.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Onboarding/WelcomeCard.hpp"
#include "Onboarding/WelcomeFlow.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "PageKit/SModelLine.hpp"

namespace tolvex {

WelcomeModeStep::WelcomeModeStep(WelcomeFlow& flow, const KitContext& ui) : flow_(flow), ui_(ui) {
    using namespace WelcomeParts;
    auto* stack = bare(new QVBoxLayout(this), 0);
    const auto& t = ui_.t();
    stack->addWidget(heading(t("welcome.title"), t("welcome.subtitleA")));
    stack->addSpacing(22);
    auto* cards = new QWidget;
    auto* row = bare(new QHBoxLayout(cards), 10);
    // The equal stretch of 1 gives the cards the same share of the width, whatever the length of
    // their texts.
    for (const auto mode : welcomeModes) row->addWidget(card(mode), 1);
    stack->addWidget(cards);
}

QWidget* WelcomeModeStep::card(WelcomeMode mode) {
    using namespace WelcomeParts;
    const auto& t = ui_.t();
    // One key serves the whole card: for online, "welcome.mode.online" is the title, the
    // accessible name and the anchor, and with "Desc" or "Size" appended it finds the other texts.
    const std::string key = "welcome.mode." + std::string(rawValue(mode));
    auto* card = new WelcomeCard(A::surface, 14);
    // One mode of three: a reader hears radio buttons, the chosen one checked. Before anything a reader may see,
    // which would fix the reading.
    kit::readAs(*card, "tolvex::WelcomeModeCard", kit::segmentReading([](const QWidget& chosen) {
        return static_cast<const WelcomeCard&>(chosen).isChecked();
    }));
    card->select(flow_.choice().mode == mode, A::sel);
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
        if (const auto hint = flow_.statuses().slowHint())
            stack->addWidget(uiAnchor(label(*hint, 12, FontWeight::medium, A::accent, true), "welcome.slowHint"));
    }
    stack->addSpacing(6);
    stack->addStretch(1);
    const auto size = SModelLine::gb(ui_, flow_.statuses().size(mode));
    stack->addWidget(label(t(key + "Size", {{"size", size}}), 11, FontWeight::regular, A::subtle, true));
    // The labels and the icon would otherwise take the mouse events meant for the card under them.
    // This has to follow the last addWidget, as findChildren sees only the children that exist by
    // then.
    for (auto* child : card->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The handler captures the flow and the mode, not the page, so it needs nothing of the page
    // while choose runs.
    connect(card, &QAbstractButton::clicked, &flow_, [flow = &flow_, mode] { flow->choose(mode); });
    return uiAnchor(card, key);
}

}  // namespace tolvex
