/*
 * Shows the saved sessions as one scrolling column between a header and a footer. A
 * SessionListLoad hands each result to land(), which copies it into the page's fields and then
 * remakes the header and the list from them. rebuild() filters the sessions into shown_ and
 * flattens their date groups into lines_; the on-demand column gets just the kind of each line and
 * calls make() with an index when it wants the widget. Both vectors therefore have to stay in step
 * with the column, and every change of filter or data goes through rebuild(). Opening, renaming
 * and settings leave through the route, the interpreter or the store.
 */
#include "Pages/SessionsListPage.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AAlert.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/GroundScroll.hpp"
#include "Kit/Base/OnDemandColumn.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/FileManagerReveal.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/SessionDates.hpp"
#include "Pages/SessionRow.hpp"
#include "State/AppEnvironment.hpp"
#include "State/InterfaceState.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Storage/InterpreterSessionStore.hpp"

namespace tolvex {

namespace {

// The capsule that opens the history palette, showing the palette's keys.
class PaletteSearchButton : public QAbstractButton {
public:
    // The label, icon and keys are child widgets in a row layout, so the button draws nothing but
    // its ground and focus ring itself. The accessible name is set by hand because the title lives
    // in a child label and not in the button's own text.
    PaletteSearchButton(const std::string& title, QWidget* parent) : QAbstractButton(parent) {
        uiAnchor(this, "ws.search");
        kit::followTheme(this);
        kit::takeKeyboardFocus(this);
        setAccessibleName(QString::fromStdString(title));
        setFixedHeight(30);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 6, 0);
        row->setSpacing(6);
        row->addWidget(new AIcon("search", 14, 1.8, this));
        auto* text = new KitLabel(title, this);
        text->setFont(kit::font(13, kit::FontWeight::medium));
        text->setColour(A::fg);
        row->addWidget(text);
        row->addWidget(new AKeys({"Ctrl", "K"}, false, 12, this));
    }

protected:
    // QAbstractButton leaves painting to its subclasses, so this override is required. Half the
    // height as radius gives the capsule: the fixed 30 makes round ends of 15. The ring uses the
    // same rectangle and radius, so it follows the shape.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::fillRounded(painter, QRectF(rect()), height() / 2.0, kit::resolve(A::soft, this));
        kit::paintFocusRing(painter, this, QRectF(rect()), height() / 2.0);
    }
};

KitLabel* sessionsText(const std::string& text, DynColor colour, QWidget* parent) {
    auto* label = new KitLabel(text, parent);
    label->setFont(kit::font(13));
    label->setColour(colour);
    return label;
}

// Wraps the content in a box whose layout adds the margins, and moves the content into that box.
// Callers may thus pass a widget made without a parent; the box then owns it and deletes it with
// itself.
QWidget* inset(QWidget* content, QMargins margins, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

}  // namespace

SessionsListPage::SessionsListPage(const InterfaceState& ui, const SettingsState& settings, RecordsState& records,
                                   WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                                   const AppServices& services, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      records_(records),
      workspace_(workspace),
      links_(links),
      account_(account),
      services_(services) {
    // The order below matters: rebuildHeader() needs the column layout in place, and land() uses
    // note_ and list_, so the load that calls it is made after both.
    kit::followTheme(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuildHeader();

    // The filter keeps no choice of its own: it reads onlyRecorded_ through the first function and
    // writes through setOnlyRecorded(), which also rebuilds the list.
    auto* filter = new ASeg<bool>(
        {[this] { return onlyRecorded_; }, [this](bool only) { setOnlyRecorded(only); }},
        {{false, ui.t()("s.se.all"), std::nullopt}, {true, ui.t()("s.se.recorded"), std::nullopt}}, "seg");
    filter->setAccessibleName(QString::fromStdString(ui.t()("s.se.filterLabel")));
    auto* filterRow = new QWidget(this);
    auto* filterLayout = new QHBoxLayout(filterRow);
    filterLayout->setContentsMargins(24, 4, 24, 10);
    filterLayout->addWidget(filter);
    filterLayout->addStretch(1);
    column->addWidget(filterRow);

    // The rows are made as they come near the view: a list of thousands stays a few screens of widgets.
    QScrollArea* scroll = kit::groundScroll(new QWidget, this);
    list_ = new kit::OnDemandColumn(*scroll, {24, 0, 24, 16});
    list_->setAutoFillBackground(false);
    // The list alone has a stretch factor, so it takes the spare height while header, filter and
    // footer keep theirs.
    column->addWidget(scroll, 1);

    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(38, 8, 38, 26);
    footerRow->setSpacing(0);
    footerRow->addStretch(1);
    // Not said while the folder cannot be used: nothing is saved then.
    note_ = sessionsText(ui.t()("s.se.note") + " ", A::muted, footer);
    footerRow->addWidget(note_);
    auto* settingsLink = new DSLink({A::accent}, ui.t()("ws.interpSettings") + " \u203A", {}, footer);
    settingsLink->setFont(kit::font(13));
    // The capture refers to the route object the constructor was given, not to the parameter
    // itself, so it stays usable after the constructor returns as long as that route lives.
    connect(settingsLink, &QAbstractButton::clicked, this,
            [&workspace] { workspace.openSettings(SettingsSection::interpreter, std::nullopt); });
    footerRow->addWidget(settingsLink);
    footerRow->addStretch(1);
    column->addWidget(footer);

    load_ = new SessionListLoad(
        ui, settings, records, [this](const SessionListLoad::Loaded& loaded) { land(loaded); }, this);
    // Until a result has landed sessions_ is empty, so this gives a list without lines, not even
    // the empty text; the header's subtitle says that the sessions are loading.
    rebuild();
}

// All fields are copied before anything is remade, because the subtitle, the filter and the line
// widgets read them. The header is remade too, since its subtitle carries the session count.
void SessionsListPage::land(const SessionListLoad::Loaded& loaded) {
    sessions_ = loaded.sessions;
    withAudio_ = loaded.withAudio;
    folderProblem_ = loaded.folderProblem;
    damaged_ = loaded.damaged;
    damagedNames_ = loaded.damagedNames;
    note_->setVisible(!folderProblem_);
    rebuildHeader();
    rebuild();
}

// Makes one pass and keeps the order of the items: an item joins the last group if the captions
// match, else it starts a new one. rebuild() relies on that order to number the rows.
std::vector<SessionsListPage::Group> SessionsListPage::groups(const std::vector<InterpreterSessionSummary>& items,
                                                              const KitContext& kit, const RecordsState& records) {
    std::vector<Group> result;
    SessionDates::Buckets buckets(kit.t(), records.clock());
    for (const InterpreterSessionSummary& item : items) {
        const auto updated = SessionDates::read(item.updatedAt);
        const std::string caption = updated ? buckets.of(*updated) : "\u2014";
        // Only the last group is compared, so captions A, A, B, A give three groups of 2, 1 and 1
        // items. The input has to come sorted by date for each caption to appear once.
        if (result.empty() || result.back().name != caption) result.push_back({caption, {}});
        result.back().items.push_back(item);
    }
    return result;
}

void SessionsListPage::setOnlyRecorded(bool only) {
    // Choosing the current filter again returns here, so the list is not rebuilt for nothing.
    if (only == onlyRecorded_) return;
    onlyRecorded_ = only;
    rebuild();
}

std::string SessionsListPage::subtitle() const {
    const Localizer& t = ui_.t();
    // No value means that nothing has landed yet; an empty vector is a finished load without
    // sessions and goes on to the count below.
    if (!sessions_) return t("s.se.loading");
    // No count while the folder cannot be used: how many sessions it would hold is not known.
    if (folderProblem_) return {};
    return t("s.se.sub", {{"n", t.plural("s.se.saved", std::int64_t(sessions_->size()))}});
}

// Makes a whole new header instead of changing the old one, as the subtitle is handed over at
// construction. It serves the first call, from the constructor, as well as each later load.
void SessionsListPage::rebuildHeader() {
    const Localizer& t = ui_.t();
    auto* search = new PaletteSearchButton(t("ws.search"), this);
    connect(search, &QAbstractButton::clicked, this, [this] { workspace_.setPaletteOpen(true); });
    auto* header = new PageHeader(ui_, workspace_, links_, account_,
                                  {.title = t("s.se.title"),
                                   .subtitle = subtitle(),
                                   .back = [this] { workspace_.go(WorkspacePage::interpreter); },
                                   .actions = {search}},
                                  this);
    // The cast holds because the constructor installs a QVBoxLayout before the first call.
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (header_) {
        column->replaceWidget(header_, header);
        // deleteLater() acts only once control is back in the event loop, so the old header is
        // hidden at once to keep it from showing together with the new one.
        header_->hide();
        header_->deleteLater();
    } else {
        column->insertWidget(0, header);
    }
    header_ = header;
    header_->show();
}

// Derives shown_ and lines_ afresh from the loaded sessions, the recorded filter and the damaged
// count. Two sessions of one date give the lines caption, row 0, row 1; a third of another date
// adds a caption and row 2.
void SessionsListPage::rebuild() {
    shown_.clear();
    lines_.clear();
    for (const auto& summary : sessions_.value_or(std::vector<InterpreterSessionSummary>{}))
        if (!onlyRecorded_ || withAudio_.contains(summary.id)) shown_.push_back(summary);
    // The damaged line comes first and does not depend on the filter, so it can stand above the
    // empty text when no session could be shown.
    if (damaged_ > 0) lines_.push_back({Line::Kind::damaged, {}});
    // This also applies when the filter has removed every session, not just when none are saved.
    // Before the first load there is no empty text, since it is not yet known whether there are
    // sessions.
    if (sessions_ && shown_.empty()) lines_.push_back({Line::Kind::empty, {}});
    // Counts rows across all groups and not within one. As groups() neither drops nor reorders
    // items, the count is the session's place in shown_, which make() later looks up.
    std::size_t index = 0;
    for (const Group& group : groups(shown_, ui_, records_)) {
        lines_.push_back({Line::Kind::caption, group.name});
        for (const auto& summary : group.items)
            lines_.push_back(
                {withAudio_.contains(summary.id) ? Line::Kind::recordedRow : Line::Kind::row, {}, index++});
    }
    std::vector<int> kinds;
    kinds.reserve(lines_.size());
    // The column sees the kinds as plain numbers. Recorded rows have a kind of their own because
    // they carry a pill that other rows lack.
    for (const Line& line : lines_) kinds.push_back(int(line.kind));
    // Given last, when lines_ and shown_ are complete: the function looks up both by index
    // whenever the column asks for a widget, which can be long after this call.
    list_->setItems(std::move(kinds), [this](std::size_t line, QWidget* parent) { return make(line, parent); });
}

// The index must be one of the lines handed over by the latest rebuild(); line.session in turn is
// only meaningful for the two row kinds.
QWidget* SessionsListPage::make(std::size_t index, QWidget* parent) {
    const Line& line = lines_[index];
    switch (line.kind) {
        case Line::Kind::empty:
            return emptyLine(parent);
        case Line::Kind::damaged:
            return damagedLine(parent);
        case Line::Kind::caption:
            return inset(new ACap(line.caption), {14, 10, 14, 6}, parent);
        case Line::Kind::row:
        case Line::Kind::recordedRow:
            return row(shown_[line.session], parent);
    }
    // Every kind returns above. This line is for a value outside the enum and gives the function a
    // result on each path.
    return nullptr;
}

// Says the sessions folder's failure and offers to show the folder, where its cause can be mended; else that there are
// no sessions, or that saving is off.
QWidget* SessionsListPage::emptyLine(QWidget* parent) {
    auto* text = sessionsText(load_->emptyText(), folderProblem_ ? A::muted : A::subtle, nullptr);
    // Without a folder problem the text alone is enough; the box with the link below is only for a
    // folder that failed.
    if (!folderProblem_) return inset(text, {14, 12, 14, 12}, parent);
    // The failure text may be longer than the column is wide, so it wraps.
    text->setWrapping(true);
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    text->setParent(box);
    column->addWidget(text);
    auto* show = uiAnchor(new DSLink({A::accent}, ui_.t()("s.se.showFolder"), {}, box), "sessions.showFolder");
    show->setFont(kit::font(13));
    connect(show, &QAbstractButton::clicked, this, [this] {
        // The folder is asked for on the click and not when the line is made, so the link shows
        // the one the store uses at that moment.
        const std::filesystem::path folder = records_.sessions().dir();
        FileManagerReveal::show(services_, {folder}, folder.parent_path());
    });
    column->addWidget(show, 0, Qt::AlignLeft);
    return box;
}

// One quiet line for the session files that could not be read; its link lists their names below it.
QWidget* SessionsListPage::damagedLine(QWidget* parent) {
    const Localizer& t = ui_.t();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 4, 14, 6);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* count = sessionsText(t.plural("s.se.damaged", std::int64_t(damaged_)), A::muted, box);
    count->setFont(kit::font(12));
    line->addWidget(count);
    auto* which = uiAnchor(new DSLink({A::accent}, t(damagedShown_ ? "s.se.hideDamaged" : "s.se.showDamaged"), {}, box),
                           "sessions.damaged");
    which->setFont(kit::font(12));
    // The choice is kept in the page and not in the line, so it outlasts the widget and still
    // holds when a later load makes the line again.
    connect(which, &QAbstractButton::clicked, this, [this] {
        damagedShown_ = !damagedShown_;
        rebuild();
    });
    line->addWidget(which);
    line->addStretch(1);
    column->addLayout(line);
    if (!damagedShown_) return box;
    for (const std::string& name : damagedNames_) {
        auto* shown = sessionsText(name, A::subtle, box);
        shown->setFont(kit::font(12));
        column->addWidget(shown);
    }
    // The names can be fewer than the files counted: with 12 damaged files and 10 names, ten names
    // are listed and the ellipsis stands for the other two.
    if (damaged_ > damagedNames_.size()) column->addWidget(sessionsText("\u2026", A::subtle, box));
    return box;
}

// Builds the row with its trailing widgets in order: the pill for a recorded session, then the
// rename button. The line's kind and the pill both come from withAudio_, so they agree.
SessionRow* SessionsListPage::row(const InterpreterSessionSummary& summary, QWidget* parent) {
    std::vector<QWidget*> trailing;
    const bool recorded = withAudio_.contains(summary.id);
    if (recorded) trailing.push_back(new APill(APill::Kind::neu, ui_.t()("s.se.speech")));
    auto* pencil = new AIconButton("pencil", 14, {.size = 30, .ghost = true, .on = false});
    pencil->setAccessibleName(QString::fromStdString(ui_.t()("ws.renameSession")));
    // The summary is captured by value because the reference points into shown_, which the next
    // rebuild() clears.
    connect(pencil, &QAbstractButton::clicked, this, [this, summary] { rename(summary); });
    trailing.push_back(pencil);
    return new SessionRow(ui_, records_,
                          {.summary = summary,
                           .recorded = recorded,
                           .filled = false,
                           .anchorName = "session." + summary.id,
                           .open =
                               [this, id = summary.id] {
                                   WorkspaceRoute& route = workspace_;
                                   // A way back left on the route is dropped before the id is set,
                                   // so whatever reacts to the new id finds it already gone.
                                   if (route.sessionBack()) route.setSessionBack(std::nullopt);
                                   route.setOpenSessionId(id);
                               },
                           .trailing = trailing},
                          parent);
}

// Opens the rename dialog with the present title filled in. Whether it shows is bound to
// renaming_, which is set before the call and written back by the dialog's own setter.
void SessionsListPage::rename(const InterpreterSessionSummary& summary) {
    const Localizer& t = ui_.t();
    renaming_ = true;
    // The save function captures the links, the records and a copy of the id, but not the page, so
    // it does not depend on the page or the summary still being there.
    aRename(this, {[this] { return renaming_; }, [this](bool shown) { renaming_ = shown; }}, t("ws.renameSession"),
            summary.title, t("ws.sessionName"), t("common.save"), t("common.cancel"),
            [&links = links_, &records = records_, id = summary.id](const std::string& title) {
                // The interpreter is looked up when the name is saved, not when the dialog opens.
                // If there is one, the rename goes through it; otherwise the store is changed
                // directly and the version raised so that its followers notice.
                if (InterpreterService* interpreter = links.interpreter()) {
                    interpreter->renameSession(id, title);
                    return;
                }
                records.sessions().rename(id, title);
                records.sessionsVersion.set(records.sessionsVersion() + 1);
            });
}

}  // namespace tolvex
