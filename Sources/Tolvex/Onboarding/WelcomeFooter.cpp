/*
 * Lays out the footer for the step the flow is at when it is built, and passes each click on to
 * the flow; a later step needs a new footer.
 */
#include "Onboarding/WelcomeFooter.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>

#include <optional>
#include <string>

#include "Kit/A/AButton.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Onboarding/WelcomeFlow.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "Onboarding/WelcomePlainButton.hpp"
#include "Onboarding/WelcomeStatuses.hpp"

namespace tolvex {

WelcomeFooter::WelcomeFooter(WelcomeFlow& flow, const Localizer& t) {
    using namespace WelcomeParts;
    const auto step = flow.step();
    auto* row = bare(new QHBoxLayout(this), 0);
    std::optional<std::string> note;
    if (step == WelcomeStep::languages) note = flow.statuses().downloadsNote(false);
    if (step == WelcomeStep::finish) note = t("welcome.keysLater");
    if (note) row->addWidget(uiAnchor(label(*note, 12, FontWeight::regular, A::subtle), "welcome.note"));
    // Added with or without a note, so the buttons stay at the right end on each step.
    row->addStretch(1);
    if (step == WelcomeStep::models) {
        auto* skipButton = new WelcomePlainButton(t("welcome.skip"), 14, A::muted);
        // The flow is the connection's context, so Qt drops the connection if the flow is
        // destroyed first.
        connect(skipButton, &QAbstractButton::clicked, &flow, [&flow] { flow.skip(); });
        row->addWidget(uiAnchor(skipButton, "welcome.skip"));
        row->addSpacing(14);
    }
    if (step != WelcomeStep::mode) {
        auto* backButton = new AButton(t("welcome.back"), {Kind::secondary, Size::l, false});
        connect(backButton, &QAbstractButton::clicked, &flow, [&flow] { flow.back(); });
        row->addWidget(uiAnchor(backButton, "welcome.back"));
        row->addSpacing(10);
    }
    const bool last = step == WelcomeStep::finish;
    auto* main = new AButton(t(last ? "welcome.openApp" : "welcome.continue"), {Kind::primary, Size::l, false});
    // Matches goOn(), which does nothing on the mode step while no mode is chosen; on the other
    // steps the button is enabled from the start.
    main->setEnabled(step != WelcomeStep::mode || flow.choice().mode.has_value());
    connect(main, &QAbstractButton::clicked, &flow, [&flow] { flow.goOn(); });
    // The anchor changes with the text, so the last step's button is found under a name of its
    // own.
    row->addWidget(uiAnchor(main, last ? "welcome.openApp" : "welcome.continue"));
    main_ = main;
}

}  // namespace tolvex
