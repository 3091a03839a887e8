/*
 * Shows the desk's corrections as a column of clickable rows under a caption, with a note in place
 * of the rows when there are none. Clicks go to the desk, and its changed signal comes back to
 * CorrectionsList::follow, which either builds a new body or gives the existing rows a new look.
 * Rows are made in batches over several turns of the event loop, up to the count in wanted_, which
 * grows by pages through the button or when the focus lies further down. rows_[i] shows listed_[i]
 * throughout, and generation_ ties queued batches to the body they were meant for.
 */
#include "MainWindow/CorrectionsList.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/LargeText.hpp"

namespace tolvex {

namespace {

constexpr double rowRadius = 10;

// Each run of a title at most this many characters: more never shows on the row's two lines.
constexpr std::size_t titleRunLimit = 200;

// The row's title in its colours, struck through where the old wording is still marked, on at most two lines.
KitText* titleText(const std::vector<CorrectionRow::TitleRun>& runs) {
    auto* text = new KitText;
    text->setTextFont(kit::font(13, kit::FontWeight::medium));
    // The writer captures its own copy of the runs, and gets colours through `colour` rather than
    // fixing them here.
    text->setWriter([runs](QTextCursor& cursor, const std::function<QColor(const DynColor&)>& colour) {
        for (const auto& run : runs) {
            QTextCharFormat format;
            format.setForeground(colour(run.colour));
            format.setFontStrikeOut(run.struck);
            cursor.insertText(QString::fromStdString(run.text), format);
        }
    });
    text->setMaximumHeight(2 * QFontMetrics(kit::font(13, kit::FontWeight::medium)).lineSpacing() + 2);
    // Clicks on the title must reach the row, which is the button; the kind label in make does the
    // same.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    return text;
}

// The key serves both as the text to look up and as the anchor name. The button is the
// connection's context, so the action goes when the button does.
AButton* rowButton(const KitContext& kit, const char* key, AButtonStyle::Kind kind, std::function<void()> action) {
    auto* button = uiAnchor(new AButton(kit.t()(key), {kind, AButtonStyle::Size::s}), key);
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
    return button;
}

}  // namespace

CorrectionRow::CorrectionRow(const KitContext& kit, CorrectDesk& desk, const Correction& correction, Look look,
                             QWidget* parent)
    : QAbstractButton(parent), kit_(kit), desk_(desk), correction_(correction), look_(look) {
    // CorrectionsList::row finds a row by this name, so the two must be changed together.
    uiAnchor(this, "ws.fix." + std::to_string(correction.id));
    kit::followTheme(this);
    setFocusPolicy(Qt::StrongFocus);
    // The layout has to exist before make, which adds the inside to it.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    make();
    connect(this, &QAbstractButton::clicked, this, [&desk, id = correction.id] { desk.rowClicked(id); });
}

// Replaces the whole inside rather than adjusting it, while the row widget itself stays. An equal
// look returns at once, which lets follow call this for every row on each change.
void CorrectionRow::setLook(Look look) {
    if (look == look_) return;
    look_ = look;
    // The old inside goes later: its button's click may be what led here. The keyboard stays on the row.
    const bool hadFocus = inside_->isAncestorOf(QApplication::focusWidget());
    // Hiding takes the keyboard focus from anything inside, which is why hadFocus is read before
    // this.
    inside_->hide();
    inside_->deleteLater();
    make();
    if (hadFocus) setFocus();
    update();
}

// Builds the inside from correction_ and look_: the title, an icon once decided, the kind, and the
// two buttons only for the focused correction. accept_ and skip_ are null in every other row.
void CorrectionRow::make() {
    std::vector<CorrectionRow::TitleRun> runs = rowTitle(kit_.t(), correction_, look_.skipped);
    std::string name;
    for (auto& run : runs) {
        run.text = LargeText::preview(run.text, titleRunLimit);
        name += run.text;
    }
    // The name joins the shortened runs, so a replaced word reads like "teh → the".
    setAccessibleName(QString::fromStdString(name));

    inside_ = new QWidget(this);
    auto* lines = new QVBoxLayout(inside_);
    lines->setContentsMargins(12, 10, 12, 10);
    lines->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(4);
    titleLine->addWidget(titleText(runs), 1);
    if (look_.decided) {
        auto* icon = uiAnchor(new AIcon(look_.skipped ? "back" : "check", 14, 1.8), look_.skipped ? "back" : "check");
        kit::setForeground(icon, look_.skipped ? A::subtle : A::accent);
        titleLine->addWidget(icon, 0, Qt::AlignVCenter);
    }
    lines->addLayout(titleLine);
    auto* kind = new KitLabel(kit_.t()("ws.kind." + std::string(rawValue(correction_.kind))));
    kind->setFont(kit::font(12));
    kind->setColour(A::subtle);
    kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(kind);
    accept_ = skip_ = nullptr;
    if (look_.focused) {
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 2, 0, 0);
        buttons->setSpacing(6);
        // The actions capture the desk and the id, not the row, because the click can lead to this
        // inside or the whole row being replaced.
        CorrectDesk& desk = desk_;
        const int id = correction_.id;
        accept_ = rowButton(kit_, "ws.accept", AButtonStyle::Kind::sel, [&desk, id] { desk.accept(id); });
        skip_ = rowButton(kit_, "ws.skip", AButtonStyle::Kind::secondary, [&desk, id] { desk.skip(id); });
        buttons->addWidget(accept_);
        buttons->addWidget(skip_);
        buttons->addStretch(1);
        lines->addLayout(buttons);
    }
    // After setLook the old inside is still in the layout until it is deleted, but being hidden it
    // takes no room.
    layout()->addWidget(inside_);
    // The buttons come right after their row, however late they were made.
    if (accept_) {
        QWidget::setTabOrder(this, accept_);
        QWidget::setTabOrder(accept_, skip_);
    }
}

// An empty `next` means no words follow. So "," before "but" gives the comma text with that word,
// "," with nothing after it gives the general end text, and only "." at the end has a text of its
// own.
std::string CorrectionRow::markTitle(const Localizer& t, const std::string& marks, const std::string& next) {
    if (!next.empty())
        return marks == "," ? t("ws.fix.comma", {{"w", next}}) : t("ws.fix.markBefore", {{"mark", marks}, {"w", next}});
    return marks == "." ? t("ws.fix.period") : t("ws.fix.markEnd", {{"mark", marks}});
}

// Chooses the title by what is left of the old and new wording after trimming, and the order of
// the cases matters: "end" to "end." has both wordings, and would show as a replacement if the
// added marks were not tested first.
std::vector<CorrectionRow::TitleRun> CorrectionRow::rowTitle(const Localizer& t, const Correction& correction,
                                                             bool skippedRow) {
    const DynColor plain = skippedRow ? A::subtle : A::fg;
    const std::string old(text::trimmedSpacesAndTabs(correction.before));
    const std::string now(text::trimmedSpacesAndTabs(correction.after));
    // "Add … before the next words" is true only of marks that follow the old wording; a mark put inside a word
    // ("dont" to "don't") changes that word, and the text shows it replaced.
    if (const auto marks = CorrectionList::addedMarks(correction); marks && now.starts_with(old))
        return {{markTitle(t, *marks, correction.next), plain}};
    // A skipped correction keeps the old wording, so that run turns plain and unstruck while the
    // new one fades.
    if (!old.empty() && !now.empty())
        return {{old, skippedRow ? A::fg : A::dangerText, !skippedRow},
                {" \u2192 ", A::fg},
                {now, skippedRow ? A::subtle : A::accent}};
    if (!old.empty()) return {{t("ws.fix.extra", {{"text", old}}), plain}};
    return {{t("ws.missing", {{"text", now}}), plain}};
}

// Two kinds of focus are drawn: the fill and border mark the desk's focused correction, the ring
// the keyboard's. The half-pixel inset keeps the one-wide border inside the row.
void CorrectionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    if (look_.focused) {
        kit::fillRounded(painter, area, rowRadius, kit::resolve(A::soft, this));
        kit::strokeRounded(painter, area.adjusted(0.5, 0.5, -0.5, -0.5), rowRadius, kit::resolve(A::soft2, this), 1);
    }
    kit::paintFocusRing(painter, this, area, rowRadius);
}

CorrectionsList::CorrectionsList(const KitContext& kit, CorrectDesk& desk, QWidget* parent)
    : QWidget(parent), kit_(kit), desk_(desk), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    connect(&desk, &CorrectDesk::changed, this, &CorrectionsList::follow);
    makeBody();
}

// Finds only rows already made: a listed correction whose batch or page has not come yet gives
// null.
CorrectionRow* CorrectionsList::row(int id) const {
    for (CorrectionRow* row : rows_)
        if (row->objectName().toStdString() == "ws.fix." + std::to_string(id)) return row;
    return nullptr;
}

// Counts all corrections, not just the rows made so far.
std::string CorrectionsList::caption() const {
    return kit_.t()("ws.corrections", {{"n", std::to_string(desk_.corrections().size())}});
}

// Empty while there are corrections; otherwise the text tells a missing result from a result
// without changes. follow compares it with emptyShown_, so the note is replaced even when the list
// stays empty.
std::string CorrectionsList::emptyText() const {
    if (!desk_.corrections().empty()) return {};
    return kit_.t()(desk_.grammar().result().empty() ? "ws.correctionsEmpty" : "grammar.noChanges");
}

CorrectionRow::Look CorrectionsList::lookOf(const Correction& correction, std::optional<int> focused) const {
    return {.focused = focused == correction.id,
            .decided = desk_.decided().contains(correction.id),
            .skipped = desk_.skipped().contains(correction.id)};
}

// A new list makes a new body; a decision only changes the look of the rows it touches. A row keeps its place, so
// one decided with Space keeps the keyboard.
void CorrectionsList::follow() {
    // Compared by value, so a signal that leaves the corrections equal keeps the rows and the
    // user's place.
    if (desk_.corrections() != listed_ || emptyText() != emptyShown_) return makeBody();
    const std::optional<int> focused = desk_.focused();
    // Rows still to be made are not missed: makeMoreRows reads their look from the desk when it
    // makes them.
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setLook(lookOf(listed_[i], focused));
    want(reaching(wanted_));
}

// The focus may fall past the rows shown: they reach it, a page at a time.
std::size_t CorrectionsList::reaching(std::size_t wanted) const {
    const std::optional<int> focused = desk_.focused();
    // Rows before `wanted` are coming anyway, so the search starts there. The result is rounded up
    // to whole pages: if a page were 50 rows, a focus at index 120 would give (120 / 50 + 1) * 50
    // = 150.
    for (std::size_t i = wanted; i < listed_.size(); ++i)
        if (listed_[i].id == focused) return (i / rowsAPage + 1) * rowsAPage;
    return wanted;
}

// Only ever raises the count. A turn queued by an earlier batch may still come after this call;
// both go on from rows_.size(), so no row is made twice.
void CorrectionsList::want(std::size_t count) {
    if (count <= wanted_) return;
    wanted_ = count;
    makeMoreRows();
}

// The old body goes later, as its button's click may be what led here.
void CorrectionsList::makeBody() {
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    // A batch still queued for the old body sees another number and does nothing.
    ++generation_;
    listed_ = desk_.corrections();
    emptyShown_ = emptyText();
    // The old rows belong to the old body and are deleted with it, so only the pointers are
    // dropped.
    rows_.clear();
    body_ = new QWidget(this);
    lines_ = new QVBoxLayout(body_);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(2);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 6);
    header->addWidget(new ACap(caption()));
    header->addStretch(1);
    header->addSpacing(4);
    acceptAll_ = nullptr;
    if (!listed_.empty()) {
        auto* chip =
            uiAnchor(new AChip({"", kit_.t()("ws.acceptAll")}, AButtonStyle::Size::s, true, false), "ws.acceptAll");
        connect(chip, &QAbstractButton::clicked, this, [this] { desk_.acceptAllListed(); });
        header->addWidget(chip);
        acceptAll_ = chip;
    }
    lines_->addLayout(header);

    if (listed_.empty()) {
        auto* note = uiAnchor(new KitLabel(emptyText()), "ws.correctionsEmpty");
        note->setFont(kit::font(12.5));
        note->setColour(A::muted);
        note->setWrapping(true);
        note->setContentsMargins(12, 0, 12, 0);
        lines_->addWidget(note);
    }
    // The rows have a layout of their own so that later batches land above the button for more,
    // which is added to lines_ after it.
    rowLines_ = new QVBoxLayout;
    rowLines_->setSpacing(2);
    lines_->addLayout(rowLines_);
    more_ = nullptr;
    // Set directly and not through want, which could not lower a larger count left from the
    // previous list.
    wanted_ = reaching(rowsAPage);
    column_->addWidget(body_);
    makeMoreRows();
}

// A batch of rows now, the next one a turn later, so that a list of any length leaves the window answering; the
// button to show more comes once the rows wanted are made.
void CorrectionsList::makeMoreRows() {
    // The number on the button no longer fits once more rows come, so it is removed and made again
    // below if rows remain.
    if (more_) {
        more_->hide();
        more_->deleteLater();  // its click may be what led here
        more_ = nullptr;
    }
    // wanted_ is a whole number of pages and may pass the end of the list, hence the cap.
    const std::size_t wanted = std::min(listed_.size(), wanted_);
    const std::size_t end = std::min(wanted, rows_.size() + rowsPerTurn);
    const std::optional<int> focused = desk_.focused();
    while (rows_.size() < end) {
        const Correction& correction = listed_[rows_.size()];
        rows_.push_back(new CorrectionRow(kit_, desk_, correction, lookOf(correction, focused)));
        rowLines_->addWidget(rows_.back());
    }
    if (rows_.size() < wanted) {
        // A zero timer lets waiting events be handled first, and with `this` as its context it
        // does not fire once the list is destroyed.
        QTimer::singleShot(0, this, [this, generation = generation_] {
            if (generation == generation_) makeMoreRows();
        });
        return;
    }
    if (rows_.size() == listed_.size()) return;
    const auto left = static_cast<std::int64_t>(listed_.size() - rows_.size());
    more_ = uiAnchor(new AButton(kit_.t().plural("ws.moreCorrections", left, {{"n", std::to_string(left)}}),
                                 {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}),
                     "ws.moreCorrections");
    // Reads wanted_ at the click, so each click adds one page to the count as it is then.
    connect(more_, &QAbstractButton::clicked, this, [this] { want(wanted_ + rowsAPage); });
    lines_->addWidget(more_, 0, Qt::AlignLeft);
}

}  // namespace tolvex
