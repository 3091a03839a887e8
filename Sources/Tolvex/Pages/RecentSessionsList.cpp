/*
 * Shows the latest interpreter sessions under a caption with a link to all of them.
 * SessionListLoad supplies the sessions and calls rebuild(), which replaces all rows and then
 * emits landed(). A change of the interface texts rewrites the caption and link and rebuilds the
 * rows from what is already loaded. Opening a session leaves its details in the WorkspaceRoute
 * before the page changes.
 */
#include "Pages/RecentSessionsList.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Pages/SessionListLoad.hpp"
#include "Pages/SessionRow.hpp"
#include "Pages/ShownAtOnce.hpp"
#include "State/InterfaceState.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

RecentSessionsList::RecentSessionsList(const InterfaceState& ui, const SettingsState& settings,
                                       const RecordsState& records, WorkspaceRoute& workspace, int limit,
                                       QWidget* parent)
    : QWidget(parent), ui_(ui), records_(records), workspace_(workspace), limit_(limit) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* caption = new QWidget(this);
    auto* captionRow = new QHBoxLayout(caption);
    captionRow->setContentsMargins(0, 0, 0, 4);
    captionRow->setSpacing(4);
    caption_ = new ACap({}, caption);
    captionRow->addWidget(caption_);
    captionRow->addStretch(1);
    auto* all = uiAnchor(new DSLink({A::accent}, {}, {}, caption), "interp.allSessions");
    all_ = all;
    all->setFont(kit::font(12));
    // Clears the way back that open() sets, so a visit through this link does not lead back to the
    // interpreter page.
    connect(all, &QAbstractButton::clicked, this, [&workspace] {
        if (workspace.sessionBack()) workspace.setSessionBack(std::nullopt);
        workspace.go(WorkspacePage::sessions);
    });
    captionRow->addWidget(all);
    column->addWidget(caption);

    // The rows have their own layout, so rebuild() can empty it completely while the caption above
    // and the stretch below stay.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(4);
    column->addLayout(rows_);
    column->addStretch(1);
    // rebuild() reads load_, so the callback must not come before this assignment is done. A
    // negative limit is passed on as 0.
    load_ = new SessionListLoad(
        ui, settings, records, [this](const SessionListLoad::Loaded&) { rebuild(); }, this,
        std::size_t(std::max(limit, 0)));
    writeTexts();
    // The caption, the link and the rows read in the language of the moment.
    ui.texts.onChange(this, [this] {
        writeTexts();
        // Before the first load there is nothing to build from, and rebuild() would dereference an
        // empty result.
        if (load_->loaded()) rebuild();
    });
}

void RecentSessionsList::writeTexts() {
    caption_->setText(ui_.t()("ws.lastSessions"));
    all_->setTitle(ui_.t()("ws.allSessions") + " \u203A");
}

// Needs a finished load. It runs for a new load as well as for a change of language, so it starts
// by removing the rows of the last run.
void RecentSessionsList::rebuild() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, since deleteLater() leaves the widget a child of this one until the
            // event loop gets to it.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const SessionListLoad::Loaded& loaded = *load_->loaded();
    if (loaded.sessions.empty()) {
        auto* empty = new KitLabel(load_->emptyText(), this);
        empty->setWrapping(true);
        empty->setFont(kit::font(13));
        empty->setColour(A::subtle);
        empty->setContentsMargins(0, 6, 0, 6);
        rows_->addWidget(empty);
    }
    // With a limit of 3 and five sessions loaded, three rows are made. A limit of 0 makes none.
    const std::size_t shown = std::min(loaded.sessions.size(), std::size_t(std::max(limit_, 0)));
    for (std::size_t i = 0; i < shown; ++i) {
        const InterpreterSessionSummary& summary = loaded.sessions[i];
        rows_->addWidget(row(summary, loaded.withAudio.contains(summary.id)));
    }
    showAtOnce(*rows_);
    // Emitted last, so that listeners find the new rows already in place.
    Q_EMIT landed();
}

// The play button is made only for a session with audio. The callbacks copy the id, because
// `summary` refers to loaded data that a later load may replace.
QWidget* RecentSessionsList::row(const InterpreterSessionSummary& summary, bool recorded) {
    std::vector<QWidget*> trailing;
    if (recorded) {
        auto* play = uiAnchor(new AIconButton("play", 12, {.size = 28, .ghost = false, .on = false}),
                              "interp.play." + summary.id);
        const std::string help = ui_.t()("sessions.play");
        kit::setToolTip(play, help);
        play->setAccessibleName(QString::fromStdString(help));
        connect(play, &QAbstractButton::clicked, this, [this, id = summary.id] { open(id, true); });
        trailing.push_back(play);
    }
    return new SessionRow(ui_, records_,
                          {.summary = summary,
                           .recorded = recorded,
                           .filled = true,
                           .anchorName = "interp.session." + summary.id,
                           .open = [this, id = summary.id] { open(id, false); },
                           .trailing = trailing},
                          this);
}

// The route is filled in before go(), so that the sessions page finds it complete. The play wish
// is written even when false, which clears one left from an earlier opening.
void RecentSessionsList::open(const std::string& id, bool play) {
    workspace_.setOpenSessionId(id);
    workspace_.setSessionBack(WorkspacePage::interpreter);
    workspace_.setPlayOnOpen(play);
    workspace_.go(WorkspacePage::sessions);
}

}  // namespace tolvex
