/*
 * Shows the latest dictations from the history and lets the user focus, copy, translate or delete
 * one. The constructor only lays out an empty frame; refresh() fills it and makes the header and
 * all rows anew from the settings, the history and the ids kept in selectedId_ and copiedId_.
 * Choosing or copying a row therefore just stores an id and queues a refresh. Deleting goes
 * through the two prompts to remove() and clearHistory(), which tell the page the outcome and
 * raise historyVersion but do not rebuild the list themselves.
 */
#include "Pages/DictationRecent.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/GroundScroll.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "PageKit/HistoryFormat.hpp"
#include "Pages/ShownAtOnce.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {

namespace {

// A recent dictation's card: a click anywhere on it (its controls and text keep theirs) focuses it.
class DictationRow : public QWidget {
public:
    // Whether the card is focused is fixed for its lifetime: a change of focus makes new cards
    // instead of repainting this one.
    DictationRow(bool focused, std::function<void()> picked, QWidget* parent)
        : QWidget(parent), focused_(focused), picked_(std::move(picked)) {
        kit::followTheme(this);
        kit::takeKeyboardFocus(this);
        // The state callback captures nothing and gets a plain QWidget, so it casts back to read
        // focused_. That holds because the callback is set up on a DictationRow here.
        kit::readAs(*this, "dictationRow",
                    {.role = QAccessible::ListItem, .state = [](const QWidget& row, QAccessible::State& state) {
                         state.selectable = true;
                         state.selected = static_cast<const DictationRow&>(row).focused_;
                     }});
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::fillRounded(painter, QRectF(rect()), 14, kit::resolve(A::surface, this));
        if (focused_) kit::strokeRounded(painter, QRectF(rect()), 14, kit::resolve(A::soft2, this), 1);
        kit::paintFocusRing(painter, this, QRectF(rect()), 14);
    }
    // The keyboard focuses a row as a click does.
    void keyPressEvent(QKeyEvent* event) override {
        // On the focused card these keys fall through to QWidget, so pressing them again does not
        // rebuild the list.
        if (!focused_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
            picked_();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // picked_ runs before the base class handles the press, so it must not destroy this card
        // at once; row() passes a callback that only queues the refresh.
        if (!focused_ && event->button() == Qt::LeftButton) picked_();
        QWidget::mousePressEvent(event);
    }

private:
    bool focused_;
    std::function<void()> picked_;
};

KitLabel* recentText(const std::string& text, double points, DynColor colour, QWidget* parent) {
    auto* label = new KitLabel(text, parent);
    label->setFont(kit::font(points));
    label->setColour(colour);
    return label;
}

DSLink* recentLink(const std::string& title, DynColor colour, QWidget* parent) {
    auto* link = new DSLink({colour}, title, {}, parent);
    link->setFont(kit::font(12));
    return link;
}

}  // namespace

DictationRecent::DictationRecent(const KitContext& kit, const SettingsState& settings, RecordsState& records,
                                 WorkspaceRoute& workspace, Actions actions, QWidget* parent)
    : QWidget(parent),
      kit_(kit),
      settings_(settings),
      records_(records),
      workspace_(workspace),
      actions_(std::move(actions)),
      confirmDelete_({kit.t()("ws.deleteDictationTitle"), kit.t()("ws.deleteDictationText"), kit.t()("ws.delete"),
                      kit.t()("common.cancel")},
                     [this](const HistoryEntry& entry) { remove(entry); }),
      confirmClear_({kit.t()("ws.clearHistoryTitle"), kit.t()("ws.clearHistoryText"), kit.t()("ws.clear"),
                     kit.t()("common.cancel")},
                    [this] { clearHistory(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The header has a layout of its own so that refresh() can swap it without disturbing the list
    // below it in the column.
    recentHeaderSlot_ = new QVBoxLayout;
    recentHeaderSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(recentHeaderSlot_);
    auto* list = new QWidget;
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(8);
    column->addWidget(kit::groundScroll(list, this), 1);
}

QWidget* DictationRecent::recentHeader() {
    const Localizer& t = kit_.t();
    auto* line = new QWidget(this);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new ACap(t("ws.lastDictations"), line));
    row->addStretch(1);
    row->addWidget(recentText(t("ws.keptHere", {{"days", t.plural("ws.dayCount", settings_.historyDays())}}), 12,
                              A::subtle, line));
    auto* change = uiAnchor(recentLink(t("ws.change"), A::accent, line), "ws.changeDays");
    connect(change, &QAbstractButton::clicked, this,
            [this] { workspace_.openSettings(SettingsSection::privacy, std::nullopt); });
    row->addWidget(change);
    auto* clear = uiAnchor(recentLink(t("ws.clearEllipsis"), A::dangerText, line), "ws.clearHistory");
    // The click only sets the prompt's flag; the history is cleared when the prompt calls
    // clearHistory().
    connect(clear, &QAbstractButton::clicked, this, [this] { confirmClear_.set(true); });
    row->addWidget(clear);
    return line;
}

// Rebuilds header and rows in one pass. Old widgets are hidden at once and freed later by the
// event loop, so for a while they still exist beside the new ones as children of the same parents.
void DictationRecent::refresh() {
    auto* header = recentHeader();
    if (recentHeader_) {
        recentHeader_->hide();
        recentHeader_->deleteLater();
    }
    recentHeader_ = header;
    recentHeaderSlot_->addWidget(header);
    header->show();

    // The row the keyboard is on keeps it once the rows are made anew.
    QString keyboardRow;
    // Walks up from the focused widget, since the focus may be on a control inside a card. With
    // the copy button of entry 7 focused, the name found is "dictation.row.7", and the focus later
    // returns to that card, not to the button.
    for (QWidget* at = QApplication::focusWidget(); at; at = at->parentWidget())
        if (at->objectName().startsWith("dictation.row.") && rows_->parentWidget()->isAncestorOf(at))
            keyboardRow = at->objectName();
    // takeAt() gives up the layout item but leaves the widget a child of the list, so each is
    // dealt with separately. The closing stretch is an item without a widget.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Nothing yet while the history is first read elsewhere; the reader bumps the version when done.
    shown_ = records_.history().loading()
                 ? std::vector<HistoryEntry>{}
                 : records_.history().search("", {HistoryEntry::Kind::dictation}, settings_.historyDays());
    // The entries come newest first, so cutting the tail keeps the newest ones.
    if (shown_.size() > std::size_t(recentLimit)) shown_.resize(std::size_t(recentLimit));
    // The focus is worked out afresh from selectedId_. If that entry is no longer in the list, or
    // none was chosen, the first and newest row gets it; selectedId_ itself stays as it was.
    std::optional<std::string> focusedId;
    for (const HistoryEntry& entry : shown_)
        if (entry.id == selectedId_) focusedId = entry.id;
    if (!focusedId && !shown_.empty()) focusedId = shown_.front().id;

    QWidget* list = rows_->parentWidget();
    if (shown_.empty()) {
        // An empty list has two texts: one for dictations not being kept at all, one for there
        // being none to show.
        const bool off = !settings_.store().flag(SettingsKeys::historyDictations);
        auto* empty = recentText(kit_.t()(off ? "ws.historyOff" : "ws.dictationsEmpty"), 13, A::subtle, list);
        empty->setContentsMargins(0, 8, 0, 8);
        rows_->addWidget(empty);
    }
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        // From the third row on the text is muted, except in the focused row. With five rows and
        // the fourth focused, the third and the fifth are dim.
        const bool focused = shown_[i].id == focusedId;
        rows_->addWidget(row(shown_[i], focused, i >= 2 && !focused));
    }
    // Keeps a short list at the top; the loop above removes this stretch again on the next
    // refresh.
    rows_->addStretch(1);
    showAtOnce(*rows_);
    if (keyboardRow.isEmpty()) return;
    // The search by name can also find the old card of the same entry, which is hidden but not yet
    // deleted. The visibility check picks the new one.
    for (QWidget* row : rows_->parentWidget()->findChildren<QWidget*>(keyboardRow))
        if (row->isVisibleTo(rows_->parentWidget())) row->setFocus();
}

// Builds one card: a line with time, place and language, then the text, and for the focused card
// the buttons too. `entry` lies in shown_, which the next refresh replaces, so the callbacks keep
// copies of what they need.
QWidget* DictationRecent::row(const HistoryEntry& entry, bool focused, bool dim) {
    const Localizer& t = kit_.t();
    auto* card = new DictationRow(
        focused,
        [this, id = entry.id] {
            selectedId_ = id;
            // A turn later: the press that chose the row is still being delivered to it.
            QMetaObject::invokeMethod(this, &DictationRecent::refresh, Qt::QueuedConnection);
        },
        rows_->parentWidget());
    uiAnchor(card, "dictation.row." + entry.id);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    auto* meta = new QHBoxLayout;
    meta->setSpacing(8);
    std::string when = HistoryFormat::when(entry.date, t, false, records_.clock());
    if (entry.place && !entry.place->empty()) when += " · " + *entry.place;
    meta->addWidget(recentText(when, 12, A::subtle, card));
    meta->addStretch(1);
    meta->addWidget(recentText(text::uppercased(entry.sourceLang.value_or("")), 12, A::subtle, card));
    column->addLayout(meta);

    auto* result = new KitText(card);
    result->setTextFont(kit::font(14));
    result->setLineSpacing(3);
    result->setSelectable(true);
    result->setPlainText(entry.result, dim ? A::muted : A::fg);
    if (!focused) {
        // Two lines at most: the rest is cut off.
        const QFontMetrics metrics(kit::font(14));
        // Two lines have one gap of 3 between them: at a line spacing of 17 the limit is 2 * 17 +
        // 3 = 37.
        result->setMaximumHeight(2 * metrics.lineSpacing() + 3);
    }
    column->addWidget(result);

    if (focused) {
        auto* actions = new QHBoxLayout;
        actions->setSpacing(6);
        // copiedId_ changes only when a dictation is copied, so the label stays "copied" through
        // refreshes until another entry is copied.
        const bool copied = copiedId_ == entry.id;
        auto* copyButton = uiAnchor(new AButton({"copy", t(copied ? "common.copied" : "common.copy")},
                                                {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}, card),
                                    "dictation.copy");
        connect(copyButton, &QAbstractButton::clicked, this, [this, entry] {
            actions_.copy(entry.result);
            copiedId_ = entry.id;
            // Queued, because the refresh takes down the very button whose click is being handled.
            QMetaObject::invokeMethod(this, &DictationRecent::refresh, Qt::QueuedConnection);
        });
        actions->addWidget(copyButton);
        auto* translateButton = uiAnchor(new AButton({"translate", t("ws.translateIt")},
                                                     {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}, card),
                                         "dictation.translate");
        connect(translateButton, &QAbstractButton::clicked, this,
                [this, text = entry.result] { actions_.translate(text); });
        actions->addWidget(translateButton);
        actions->addStretch(1);
        auto* trash =
            uiAnchor(new AIconButton("trash", 15, {.size = 30, .ghost = true, .on = false}, card), "dictation.delete");
        kit::setToolTip(trash, t("ws.deleteDictation"));
        trash->setAccessibleName(QString::fromStdString(t("ws.deleteDictation")));
        // The callback holds its own copy of the entry, so the prompt is given the entry of this
        // card even if the list has been rebuilt since. remove() runs only from the prompt.
        connect(trash, &QAbstractButton::clicked, this, [this, entry] { confirmDelete_.set(entry); });
        actions->addWidget(trash);
        column->addLayout(actions);
    }
    return card;
}

// Dropping the chosen id lets refresh() fall back to the first row, which is the new dictation
// once the history holds it. The call must therefore come after the entry was stored.
void DictationRecent::dictated() {
    selectedId_.reset();
    refresh();
}

// The page hears of the outcome either way, with false when nothing changed. The version goes up
// only after a real change, so its listeners do not reload for nothing.
void DictationRecent::remove(const HistoryEntry& entry) {
    const bool changed = records_.history().remove(entry.id);
    actions_.written(changed);
    if (changed) records_.historyVersion.set(records_.historyVersion() + 1);
}

// Follows the same order as remove(): first the history, then the page, then the version.
void DictationRecent::clearHistory() {
    const bool changed = records_.history().clear();
    actions_.written(changed);
    if (changed) records_.historyVersion.set(records_.historyVersion() + 1);
}

}  // namespace tolvex
