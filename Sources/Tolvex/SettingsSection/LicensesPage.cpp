/*
 * Builds the page around a find field, a copy button and a body that first holds a spinner, then
 * either the notices or a warning. The constructor lays everything out and starts the load; the
 * base class later calls showNotices or showMissing with the result. Typing, the arrows and Return
 * all act on the document view, and its hitsChanged signal comes back to showHits, which rewrites
 * the count and switches the arrows. The document is null until the load has succeeded, so the
 * handlers check for it first.
 */
#include "SettingsSection/LicensesPage.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/Callout.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Text/Graphemes.hpp"
#include "Tray/QuickPanelResult.hpp"

namespace tolvex {

namespace {

constexpr int headerSpacing = 10;
constexpr int fieldSpacing = 8;
constexpr int fieldPadding = 12;
constexpr int findFieldHeight = 32;
constexpr double findFieldRadius = 10;
constexpr double fieldTextSize = 14;
constexpr int documentHeight = 560;
constexpr int documentPadding = 10;
constexpr double documentRadius = 18;
constexpr double loadingSpinnerSize = 14;
constexpr double countTextSize = 12;
constexpr double hitButtonSize = 24;
constexpr double hitIconSize = 14;

// A plain fill: the border is drawn in the fill's own colour.
void plainGround(QWidget* widget, DynColor fill, double radius) { kit::bordered(widget, fill, radius, fill); }

}  // namespace

LicensesPage::LicensesPage(KitContext& kit, const RecordsState& records, std::optional<std::filesystem::path> folder,
                           QWidget* parent)
    : NoticesView(
          kit, records,
          [this](bool copied) {
              // copy_ has no value until the constructor's body creates the button, so this
              // callback may only run after that.
              copy_->setLabel({"copy", kit_.t()(copied ? "common.copied" : "common.copy")});
          },
          parent) {
    const auto& t = kit.t();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(headerSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    // findRow creates find_, count_, previous_ and next_, so it has to run before the connections
    // below use them.
    auto* field = findRow();
    header->addWidget(field, 1);
    copy_ =
        uiAnchor(new AButton({"copy", t("common.copy")}, {AButtonStyle::Kind::secondary, AButtonStyle::Size::m}, this),
                 "licenses.copy");
    // Nothing to copy until the notices are there.
    copy_->setEnabled(false);
    header->addWidget(copy_);
    column->addLayout(header);

    // Kept as a member because the place is filled twice: the spinner goes in now, and the box of
    // notices or the warning follows once load has taken the spinner out.
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new Spinner(loadingSpinnerSize, A::accent, this);
    body_->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addLayout(body_);

    // A phrase typed during the load just stays in the field, and showNotices searches for it
    // later. showHits is called here directly rather than left to hitsChanged: going from "q" to
    // an unmatched "qz" keeps the hits empty, yet the label must change from blank to the "none"
    // text.
    connect(find_, &QLineEdit::textChanged, this, [this](const QString& phrase) {
        if (document()) document()->setFind(phrase.toStdString());
        showHits();
    });
    connect(previous_, &QAbstractButton::clicked, this, [this] {
        if (document()) document()->findPrevious();
    });
    connect(next_, &QAbstractButton::clicked, this, [this] {
        if (document()) document()->findNext();
    });
    connect(copy_, &QAbstractButton::clicked, this, [this] {
        if (!text().empty()) copy();
    });
    // Comes last because the end of the load uses find_, count_, copy_ and body_.
    load(std::move(folder), spinner, body_);
}

// The find field's ground: the search icon, the text, then what was found and the arrows through it.
QWidget* LicensesPage::findRow() {
    const auto& t = kit_.t();
    auto* field = new QWidget(this);
    field->setFixedHeight(findFieldHeight);
    plainGround(field, A::soft, findFieldRadius);
    auto* fieldRow = new QHBoxLayout(field);
    // The trailing side gets half the padding, 6 instead of 12, as the arrow buttons there bring
    // room of their own around a 14 icon in a 24 square.
    fieldRow->setContentsMargins(fieldPadding, 0, fieldPadding / 2, 0);
    fieldRow->setSpacing(fieldSpacing);
    auto* icon = new AIcon("search", 16, 1.8, field);
    kit::setForeground(icon, A::subtle);
    fieldRow->addWidget(icon);
    find_ = uiAnchor(new QLineEdit(field), "licenses.find");
    find_->setFrame(false);
    find_->setFont(kit::font(fieldTextSize));
    find_->setPlaceholderText(QString::fromStdString(t("s.li.find")));
    find_->setAccessibleName(QString::fromStdString(t("s.li.find")));
    find_->setStyleSheet("QLineEdit { background: transparent; }");
    // The filter lets the page see Return before the field handles it.
    find_->installEventFilter(this);
    kit::followTokenPalette(find_);
    fieldRow->addWidget(find_, 1);
    count_ = uiAnchor(new KitLabel("", field), "licenses.count");
    count_->setFont(kit::font(countTextSize));
    count_->setColour(A::subtle);
    fieldRow->addWidget(count_);
    // The buttons show only an icon, so the tip's text doubles as the accessible name. They join
    // the row in the order of the calls, and start disabled until showHits finds something to move
    // through.
    const auto arrow = [&](const char* iconName, const char* tip, const char* anchor) {
        auto* button = uiAnchor(new AIconButton(iconName, hitIconSize, {hitButtonSize, true, false}, field), anchor);
        kit::setToolTip(button, t(tip));
        button->setAccessibleName(QString::fromStdString(t(tip)));
        button->setEnabled(false);
        fieldRow->addWidget(button);
        return button;
    };
    previous_ = arrow("up", "s.li.previous", "licenses.previous");
    next_ = arrow("down", "s.li.next", "licenses.next");
    return field;
}

// Return goes on to the next occurrence, Shift+Return back to the one before.
bool LicensesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != find_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return QWidget::eventFilter(watched, event);
    if (LicenseDocumentView* view = document()) {
        if (key->modifiers() & Qt::ShiftModifier)
            view->findPrevious();
        else
            view->findNext();
    }
    // Return is consumed even while there is no document, so the line edit does not handle it and
    // it does not travel on to a parent widget. The other keys take the paths above and reach the
    // field as usual.
    return true;
}

// One occurrence is enough to enable both arrows, since moving past the last one wraps round to
// the first.
void LicensesPage::showHits() {
    const std::size_t total = document() ? document()->hitCount() : 0;
    count_->setText(hitsText());
    previous_->setEnabled(total > 0);
    next_->setEnabled(total > 0);
}

// "2 of 14" while something is found, "No matches" for a phrase that is not; nothing before two characters.
std::string LicensesPage::hitsText() const {
    const LicenseDocumentView* view = document();
    // Counts graphemes, not bytes or code units: an "e" followed by a combining accent is one
    // character and still shows nothing. The limit of two has to agree with the one setFind
    // applies, or the label would report "none" for a phrase that was not searched.
    if (!view || text::graphemeCount(find_->text().toStdString()) < 2) return "";
    const auto& t = kit_.t();
    const auto current = view->currentHit();
    if (!current) return t("s.li.none");
    // currentHit counts from 0 and the label from 1: index 1 among 14 hits reads as 2 of 14.
    return t("s.li.count", {{"n", QuickPanelResult::grouped(kit_, std::int64_t(*current + 1))},
                            {"total", QuickPanelResult::grouped(kit_, std::int64_t(view->hitCount()))}});
}

// The copy button stays disabled on this path, as there is no text to copy.
void LicensesPage::showMissing() {
    auto* text = new KitLabel(kit_.t()("lic.missing"), this);
    text->setFont(kit::font(12));
    text->setWrapping(true);
    body_->addWidget(makeMissing(text));
}

// Takes the prepared document out of `loaded`, which is left moved-from. The signal is connected
// before setFind so that a phrase typed during the load updates the count; showHits then runs once
// more, so the label and arrows are right even if the search signalled nothing. The view has a
// fixed height and scrolls within it, making the box 580 high with its padding of 10 above and
// below.
void LicensesPage::showNotices(LoadedNotices& loaded) {
    auto* box = new QWidget(this);
    plainGround(box, A::surface, documentRadius);
    auto* inset = new QVBoxLayout(box);
    inset->setContentsMargins(documentPadding, documentPadding, documentPadding, documentPadding);
    LicenseDocumentView* view = makeDocument(std::move(loaded.prepared), box);
    view->setFixedHeight(documentHeight);
    view->setAccessibleName(QString::fromStdString(kit_.t()("s.licenses")));
    inset->addWidget(view);
    body_->addWidget(box);
    connect(view, &LicenseDocumentView::hitsChanged, this, &LicensesPage::showHits);
    view->setFind(find_->text().toStdString());
    showHits();
    copy_->setEnabled(true);
}

}  // namespace tolvex
