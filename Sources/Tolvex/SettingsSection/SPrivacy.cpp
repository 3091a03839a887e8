/*
 * Lays out the history settings and carries out the clearing of the history. Switches and the days
 * dropdown write to the draft, whose change signals have the page built again. Clearing goes
 * another way: the button raises a confirmation flag, the confirmed prompt calls back into the
 * page, and the page then empties the store and asks for its own rebuild.
 */
#include "SettingsSection/SPrivacy.hpp"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsSection/SCap.hpp"
#include "SettingsSection/SExt.hpp"
#include "SettingsSection/SLinkStrip.hpp"
#include "SettingsSection/SNest.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SToggle.hpp"
#include "State/BuildIdentity.hpp"
#include "State/InterfaceState.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsDraft.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

SPrivacy::SPrivacy(InterfaceState& ui, RecordsState& records, WorkspaceRoute& workspace, SettingsDraft& draft,
                   OpenSubpage open, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent),
      records_(records),
      workspace_(workspace),
      confirmClear_(
          {ui.t()("ws.clearHistoryTitle"), ui.t()("ws.clearHistoryText"), ui.t()("ws.clear"), ui.t()("common.cancel")},
          [self = QPointer(this)] {
              // The pointer turns null when the page is destroyed, so a confirmation that comes
              // after that does nothing.
              if (self) self->clearHistory();
          }) {
    buildNow();
}

std::int64_t SPrivacy::days(const SettingsDraft& draft) { return draft.integer(SettingsKeys::historyDays); }

// The version goes up by one only when the store was really cleared, so those who watch it are not
// told of a change that did not happen. The outcome is no part of the draft, so no draft signal
// would show it: the page has to ask for the rebuild itself. A later clearing that works takes the
// warning away again.
void SPrivacy::clearHistory() {
    notChanged_ = !records_.history().clear();
    if (!notChanged_) records_.historyVersion.set(records_.historyVersion() + 1);
    scheduleBuild();
}

void SPrivacy::build(QVBoxLayout* column) {
    const auto& t = ui_.t();
    // A reference to the object itself, so that the link's action captures it and not the page.
    InterfaceState& ui = ui_;
    column->addWidget(new SLinkStrip(t("s.pr.strip"), t("s.pr.policy"), " \u2197",
                                     [&ui] { SExt::open(ui, BuildIdentity::site() + "/privacy"); }));
    column->addWidget(new SCap(t("s.pr.history")));
    column->addWidget(historyRows());
    column->addWidget(clearRow());
    if (notChanged_) column->addWidget(new AStrip(AStrip::Kind::warn, "warn", t("ws.historyNotChanged")));
    column->addWidget(new SNote(t("s.noPasswordsStore")));
}

QWidget* SPrivacy::historyRows() const {
    const auto& t = ui_.t();
    WorkspaceRoute& workspace = workspace_;
    SettingsDraft& draft = draft_;
    // Each switch reads as the history reads it when it stores a result: dictations are kept unless turned off.
    const auto toggle = [&](const SettingsKeys::Switch& setting, const char* label) {
        // `setting` is copied into both functions, since they outlive this call; only `toggle`
        // itself may refer to the locals here. The first function asks the draft each time, so it
        // holds no value of its own.
        return new SToggle(t(label),
                           {[&draft, setting] { return draft.flag(setting); },
                            [&draft, setting](const bool& on) { draft.setToggle(std::string(setting.key), on); }});
    };
    auto* group = new AGroup;
    group->addRow(row("s.pr.sessions", "s.pr.sessionsDesc", new SNest(t("s.pr.inInterp"), false, [&workspace] {
                          workspace.openSettings(SettingsSection::interpreter, std::nullopt);
                      })));
    group->addRow(row("s.pr.window", "", toggle(SettingsKeys::historyEnabled, "s.pr.window")));
    group->addRow(row("s.pr.apps", "s.pr.otherDesc", toggle(SettingsKeys::historyOtherApps, "s.pr.apps")));
    group->addRow(
        row("s.pr.dictations", "s.pr.dictationsDesc", toggle(SettingsKeys::historyDictations, "s.pr.dictations")));

    std::vector<DSOption<std::int64_t>> options;
    for (const std::int64_t count : dayChoices)
        options.push_back(DSOption<std::int64_t>::item(count, t.plural("ws.dayCount", count)));
    // A number of days stored elsewhere is shown as it is and kept until one of the choices is picked.
    const std::int64_t kept = days(draft);
    // With 30 stored, the choice is found and the dropdown needs no extra text. With 45 stored,
    // none of the choices matches, so the text for 45 days is passed along to be shown.
    const bool offered = std::ranges::find(dayChoices, kept) != std::end(dayChoices);
    // `kept` is the number at the time of building. Picking a choice writes to the draft, and the
    // rebuild that follows makes a new dropdown with the new number.
    auto* keep = new ADropdown<std::int64_t>(
        {[kept] { return kept; }, [&draft](const std::int64_t& count) { draft.setInt("historyDays", count); }},
        std::move(options), offered ? std::nullopt : std::optional(t.plural("ws.dayCount", kept)), t("s.pr.keep"));
    group->addRow(row("s.pr.keep", "s.pr.keepDesc", keep));
    return group;
}

QWidget* SPrivacy::clearRow() {
    const auto& t = ui_.t();
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->setAlignment(Qt::AlignVCenter);
    auto* clear =
        uiAnchor(new AButton({"trash", t("ws.clearHistory")}, {AButtonStyle::Kind::danger, AButtonStyle::Size::m}),
                 "ws.clearHistory");
    // Only raises the flag; nothing is cleared until the prompt runs the function it was given in
    // the constructor.
    connect(clear, &QAbstractButton::clicked, this, [this] { confirmClear_.set(true); });
    line->addWidget(clear);
    auto* note = new KitLabel(t("s.pr.clearDesc"));
    note->setFont(kit::font(12));
    note->setColour(A::subtle);
    line->addWidget(note);
    // Takes up the spare width, so the button and its note stay together at the leading edge.
    line->addStretch(1);
    return holder;
}

}  // namespace tolvex
