/*
 * Lays out the top row of a session page and fills it from the session it is given. The
 * constructor builds the fixed widgets but leaves the texts empty and the source chip out, so show
 * must run before the header is complete. Each show reads the session, model source and panel
 * state afresh; nothing here watches them for changes. User actions go out through the callbacks
 * or the route, and the header changes its own texts only at the next show.
 */
#include "Pages/SessionHeader.hpp"

#include <QHBoxLayout>
#include <QPointer>

#include "InterpreterService/InterpreterModelSource.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AAlert.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/HistoryFormat.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/SessionDates.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

constexpr AIconButtonStyle headerIcon{30, true, false};
constexpr AIconButtonStyle panelIcon{30, false, false};

}  // namespace

// The services and states are kept as references and must outlive the header.
SessionHeader::SessionHeader(const KitContext& kit, const SettingsState& settings, const ModelsState& models,
                             const RecordsState& records, WorkspaceRoute& workspace, ServiceLinks& links,
                             AccountState& account, Actions actions, QWidget* parent)
    : QWidget(parent),
      kit_(kit),
      settings_(settings),
      models_(models),
      records_(records),
      workspace_(workspace),
      links_(links),
      account_(account),
      actions_(std::move(actions)) {
    setFixedHeight(PageHeader::headerHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 16, 0);
    row->setSpacing(10);
    row->addWidget(makeBackButton(
        kit, "session.back", [this] { actions_.back(); }, this));
    title_ = new KitLabel({}, this);
    title_->setFont(kit::font(22, kit::FontWeight::bold));
    title_->setHeading(true);
    row->addWidget(title_);
    auto* renameButton = uiAnchor(new AIconButton("pencil", 14, headerIcon, this), "session.rename");
    renameButton->setAccessibleName(QString::fromStdString(kit.t()("ws.renameSession")));
    kit::setToolTip(renameButton, kit.t()("ws.renameSession"));
    connect(renameButton, &QAbstractButton::clicked, this, &SessionHeader::askRename);
    row->addWidget(renameButton);
    subtitle_ = new KitLabel({}, this);
    subtitle_->setFont(kit::font(12));
    subtitle_->setColour(A::subtle);
    subtitle_->setContentsMargins(0, 4, 0, 0);
    // With no minimum width and an ignored size hint, a long subtitle cannot push the header
    // wider; the stretch below gives it whatever space the other widgets leave.
    subtitle_->setMinimumWidth(0);
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(subtitle_, 1);
    row->addSpacing(8);
    // A layout of its own keeps the chip's place before the panel toggle, so show can replace the
    // chip without knowing its index in the row.
    sourceSlot_ = new QHBoxLayout;
    row->addLayout(sourceSlot_);
    panelToggle_ = uiAnchor(new AIconButton("panel", 16, panelIcon, this), "ws.panelToggle");
    connect(panelToggle_, &QAbstractButton::clicked, this, [this] { workspace_.togglePanel(WorkspacePage::sessions); });
    row->addWidget(panelToggle_);
}

void SessionHeader::show(const InterpreterSession* session) {
    // The pointer is kept, not a copy, because askRename reads the title from it later. The caller
    // must therefore call show again before the session goes away.
    session_ = session;
    const Localizer& t = kit_.t();
    // No session gives a blank title, while a session without a title gets the placeholder.
    title_->setText(!session_ ? std::string() : session_->title.empty() ? t("ws.untitledSession") : session_->title);
    subtitle_->setVisible(bool(session_));
    if (session_) {
        // Date and length join only when they can be worked out, and the languages always do, so a
        // session with an unreadable date starts with its length or its languages.
        std::vector<std::string> parts;
        if (const auto created = SessionDates::read(session_->createdAt))
            parts.push_back(HistoryFormat::when(*created, t, true, records_.clock()));
        if (const auto length = SessionDates::length(Sessions::summarizeSession(*session_), t))
            parts.push_back(*length);
        parts.push_back(SessionDates::langs(session_->sourceLang, session_->targetLang, t));
        subtitle_->setText(text::joined(parts, " \u00B7 "));
    }

    const bool cloud = InterpreterModelSource::inCloud(settings_, models_, links_.interpreter());
    auto* chip = sourceSlot_->count() ? sourceSlot_->itemAt(0)->widget() : nullptr;
    // The chip is rebuilt only when the source switches between cloud and local. Its "cloud"
    // property remembers which kind it was made for, so repeated shows keep the same widget.
    if (!chip || chip->property("cloud").toBool() != cloud) {
        if (chip) {
            sourceSlot_->removeWidget(chip);
            // Deletion waits for the event loop, so a show that was set off from within the chip
            // does not destroy it in the middle of its own event. It has to leave the slot first,
            // as the next show takes the item at index 0 for the current chip.
            chip->deleteLater();
        }
        chip = makeSourceChip(kit_, workspace_, links_, account_, cloud, false, this);
        chip->setProperty("cloud", cloud);
        sourceSlot_->addWidget(chip);
    }

    const bool shown = workspace_.panelShown(WorkspacePage::sessions);
    const std::string toggleName = t(shown ? "ws.hidePanel" : "ws.showPanel");
    panelToggle_->setAccessibleName(QString::fromStdString(toggleName));
    kit::setToolTip(panelToggle_, toggleName);
}

void SessionHeader::askRename() {
    // A second click while the prompt is up is ignored. The prompt clears the flag through the
    // setter below, without which the button would stay dead.
    if (renaming_) return;
    renaming_ = true;
    const Localizer& t = kit_.t();
    // The prompt's callbacks can outlive the header, so they hold a guarded pointer that turns
    // null when the widget is destroyed.
    QPointer<SessionHeader> header(this);
    aRename(this,
            {[header] { return header && header->renaming_; },
             [header](const bool& shown) {
                 if (header) header->renaming_ = shown;
             }},
            t("ws.renameSession"), session_ ? session_->title : std::string(), t("ws.sessionName"), t("common.save"),
            t("common.cancel"), [header](const std::string& name) {
                if (header) header->actions_.rename(name);
            });
}

}  // namespace tolvex
