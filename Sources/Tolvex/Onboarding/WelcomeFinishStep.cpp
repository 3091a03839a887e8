/*
 * Builds the flow's last page once, in its constructor: heading, waiting notes, a grid of hotkey
 * cards and, for the modes that use the cloud, a strip with a sign-in button. The notes shown are
 * kept in shownNotes_, which refresh() compares with the current ones to tell whether the page
 * still holds. The buttons and texts change nothing here themselves; signing in is handed to the
 * flow.
 */
#include "Onboarding/WelcomeFinishStep.hpp"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

#include "Desktop/Hotkey.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Onboarding/WelcomeCard.hpp"
#include "Onboarding/WelcomeFlow.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

WelcomeFinishStep::WelcomeFinishStep(WelcomeFlow& flow, const KitContext& kit, const SettingsState& settings,
                                     const ServiceLinks& links)
    : flow_(flow), kit_(kit), settings_(settings), links_(links) {
    using namespace WelcomeParts;
    auto* stack = bare(new QVBoxLayout(this), 0);
    const auto& t = kit_.t();
    // Read once and kept, so that the title, the strip and the later comparison in refresh() all
    // rest on the same list.
    shownNotes_ = flow_.statuses().waitingNotes();
    // "All set" only when every model the mode needs is there; else what waits for which download.
    stack->addWidget(
        heading(t(shownNotes_.empty() ? "welcome.doneTitleA" : "welcome.doneTitleWaiting"), t("welcome.doneSubA")));
    stack->addSpacing(22);
    // The strip appears only while something waits: one line for each note, then a muted line
    // about the downloads as a whole.
    if (!shownNotes_.empty()) {
        auto* notes = new QWidget;
        auto* lines = bare(new QVBoxLayout(notes), 4);
        for (const auto& note : shownNotes_) lines->addWidget(label(note, 13, FontWeight::regular, std::nullopt, true));
        lines->addWidget(label(flow_.statuses().downloadsNote(true), 13, FontWeight::regular, A::muted, true));
        stack->addWidget(uiAnchor(new AStrip(AStrip::Kind::warn, "download", notes), "welcome.waiting"));
        stack->addSpacing(16);
    }
    auto* cards = new QWidget;
    auto* grid = new QGridLayout(cards);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // In each row: the icon, the title's text key, the description's text key, and the hotkey's
    // name. The name finds the setting, asks whether the hotkey is held, and ends the card's
    // anchor.
    const std::array<std::array<const char*, 4>, 4> keys{{
        {"translate", "welcome.k.quick", "welcome.k.quickDesc", "hotkey"},
        {"pencil", "welcome.k.check", "welcome.k.checkDesc", "inlineCheckHotkey"},
        {"mic", "ws.page.dictation", "welcome.k.dictationDesc", "dictationHotkey"},
        {"interp", "ws.page.interpreter", "welcome.k.interpDesc", "interpreterHotkey"},
    }};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& [icon, title, description, hotkey] = keys[i];
        // Two cards to a row: index 2 gives row 1, column 0, and index 3 gives row 1, column 1.
        grid->addWidget(keyCard(icon, t(title), t(description), hotkey), static_cast<int>(i / 2),
                        static_cast<int>(i % 2));
    }
    // Equal stretch lets both columns grow alike, whatever the length of their texts.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    stack->addWidget(cards);
    const auto mode = flow_.choice().mode;
    // With no mode chosen both comparisons are false, so the strip is left out then as well as for
    // local.
    if (mode == WelcomeMode::online || mode == WelcomeMode::hybrid) {
        stack->addSpacing(20);
        auto* content = new QWidget;
        auto* line = bare(new QHBoxLayout(content), 12);
        line->addWidget(label(t("welcome.cloudNote"), 13, FontWeight::regular, std::nullopt, true), 1);
        auto* signInButton = new AButton(t("welcome.signIn"), {Kind::secondary, Size::s, false});
        // The flow is the connection's context and the lambda holds only its pointer, so the click
        // needs nothing of this page, which may be replaced as the flow ends.
        connect(signInButton, &QAbstractButton::clicked, &flow_, [flow = &flow_] { flow->signIn(); });
        line->addWidget(uiAnchor(signInButton, "welcome.signIn"), 0, Qt::AlignVCenter);
        stack->addWidget(uiAnchor(new AStrip(AStrip::Kind::info, "cloud", content), "welcome.cloudStrip"));
    }
}

// False says that the page no longer matches what waits. Nothing is updated in place, because the
// title and the strip's presence depend on the notes too.
bool WelcomeFinishStep::refresh() { return flow_.statuses().waitingNotes() == shownNotes_; }

QWidget* WelcomeFinishStep::keyCard(const std::string& icon, const std::string& title, const std::string& description,
                                    const std::string& hotkey) {
    using namespace WelcomeParts;
    // Read while the card is built, so the card shows the hotkey as it was set at that moment.
    const auto accelerator = settings_.store().text(hotkeySetting(hotkey));
    auto* card = new WelcomeCard(A::surface, 14);
    card->setFocusPolicy(Qt::NoFocus);
    auto* stack = bare(new QVBoxLayout(card), 10);
    stack->setContentsMargins(16, 16, 16, 16);
    auto* top = bare(new QHBoxLayout, 10);
    auto* glyph = new AIcon(icon, 18, 1.8);
    kit::setForeground(glyph, A::accent);
    top->addWidget(glyph);
    top->addWidget(label(title, 17, FontWeight::semibold), 1);
    stack->addLayout(top);
    stack->addWidget(label(description, 13, FontWeight::regular, A::muted, true));
    stack->addWidget(uiAnchor(new AKeys(Hotkey::keycaps(accelerator, kit_.t()), false, 12), "welcome.keys"), 0,
                     Qt::AlignLeft);
    // The warning needs a hotkey that is set: an empty one gets no warning, whatever the links
    // report for its name.
    if (!accelerator.empty() && links_.hotkeyHeld(hotkey))
        stack->addWidget(uiAnchor(label(kit_.t()("hk.held"), 13, FontWeight::regular, A::dangerText, true),
                                  "welcome.held." + hotkey));
    // Takes up the spare height below, so that the contents stay at the top when the neighbouring
    // card in the row is taller.
    stack->addStretch(1);
    return uiAnchor(card, "welcome.key." + hotkey);
}

}  // namespace tolvex
