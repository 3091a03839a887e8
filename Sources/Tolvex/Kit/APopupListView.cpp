/*
 * Shows menu entries as a scrolling card with an optional search field, and reports the chosen
 * entry, or null on Escape, through done_. The view and PopupRows share one PopupListModel, which
 * holds the query, the entries on view and the highlight. Keys, mouse moves and typing change the
 * model first; highlightChanged then repaints the rows and scrolls the highlighted one into sight.
 * Row geometry has a single source, PopupRows::layout, which painting, hit testing, heights and
 * scrolling all go through.
 */
#include "Kit/APopupListView.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Kit/A.hpp"
#include "Kit/AIcon.hpp"
#include "Kit/APopupList.hpp"
#include "Kit/Fonts.hpp"
#include "Kit/Look.hpp"
#include "Kit/Metrics.hpp"
#include "Kit/Shapes.hpp"
#include "Kit/Symbols.hpp"
#include "Kit/ThemeHub.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {

namespace m = kit::metrics::popupList;

namespace {

using Kind = AMenuEntry::Kind;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A checked title is semibold and so wider: measuring and drawing must pass the same flag, or
// lines wrapped for one weight would not fit in the other.
QFont titleFont(bool checked) {
    return kit::font(m::fontSize, checked ? kit::FontWeight::semibold : kit::FontWeight::regular);
}

QFont detailFont() {
    return kit::font(m::detailFontSize);
}

QFont headerFont() {
    auto font = kit::font(m::headerFontSize, kit::FontWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m::headerTracking);
    return font;
}

QFont flagFont() {
    return kit::font(m::flagFontSize);
}

bool hasSymbol(const AMenuEntry& entry) {
    return entry.icon && !entry.icon->empty();
}

// The text broken at words into at most `maxLines` lines of `width`; the last one shown ends elided. An empty text
// still takes one line.
QStringList wrapped(const QString& text, const QFont& font, double width) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // A word longer than the line is broken inside, so it cannot run out of the row.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (auto line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last line allowed takes all the text that is left, not just its own piece, so that
        // eliding shows something was cut. With a limit of 2, the first line is stored as it is
        // and the second runs from its start to the end of the text.
        if (lines.size() == m::maxLines - 1) {
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty()) lines << QString();
    return lines;
}

// One row as laid out at a width: its rectangle in the list's content, and an item's text column.
struct RowBox {
    // Not owned: it points at an entry handed out by the model.
    const AMenuEntry* entry = nullptr;
    QRectF rect;
    // Counted from the left edge of rect, not of the widget.
    double textLeft = 0;
    QStringList title;
    QStringList detail;
};

double textHeight(const RowBox& box) {
    // Lines times line spacing, in the fonts that paintText uses. itemBox sizes the row by this
    // sum and paintText centres the text by it, so the two agree.
    double height = box.title.size() * QFontMetricsF(titleFont(box.entry->checked)).lineSpacing();
    if (!box.detail.isEmpty())
        height += m::titleDetailSpacing + box.detail.size() * QFontMetricsF(detailFont()).lineSpacing();
    return height;
}

// Where the text column of an item starts, from the row's left edge: after the check column, the flag and the
// symbol, each followed by the row's spacing.
double textOffset(const AMenuEntry& entry) {
    // The check column is counted for unchecked items too, which keeps the titles of plain rows in
    // line.
    double x = m::rowPaddingX + m::checkFrame + m::rowSpacing;
    if (entry.flag) x += QFontMetricsF(flagFont()).horizontalAdvance(qs(*entry.flag)) + m::rowSpacing;
    if (hasSymbol(entry)) x += m::symbolFrame + m::rowSpacing;
    return x;
}

RowBox itemBox(const AMenuEntry& entry, double top, double width) {
    RowBox box{&entry};
    box.textLeft = textOffset(entry);
    // Never below 1, so a very narrow list still gives the text layout a positive width.
    const double textWidth = std::max(1.0, width - box.textLeft - m::rowPaddingX);
    box.title = wrapped(qs(entry.title), titleFont(entry.checked), textWidth);
    if (entry.detail) box.detail = wrapped(qs(*entry.detail), detailFont(), textWidth);
    const double padding = entry.detail ? m::rowPaddingYWithDetail : m::rowPaddingY;
    // Text 31.2 high with a padding of 6 gives 32 + 12 = 44; a shorter sum is raised to the
    // minimum height.
    const double height = std::max(m::rowMinHeight, std::ceil(textHeight(box)) + 2 * padding);
    box.rect = QRectF(m::padding, top, width, height);
    return box;
}

// For separators and headers only; the height of an item depends on its wrapped text and comes
// from itemBox.
double rowHeight(const AMenuEntry& entry) {
    if (entry.kind == Kind::separator) return m::separatorHeight + 2 * m::separatorPaddingY;
    return std::ceil(m::headerPaddingTop + QFontMetricsF(headerFont()).height() + m::headerPaddingBottom);
}

}  // namespace

// The rows of the entries on view, drawn and hit-tested from one layout of the current width.
class PopupRows : public QWidget {
public:
    PopupRows(PopupListModel& model, std::function<void()> highlighted, std::function<void(const AMenuEntry*)> pick)
        : model_(model), highlighted_(std::move(highlighted)), pick_(std::move(pick)) {
        // Without tracking, move events come only while a button is held, and hovering would not
        // move the highlight.
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        // The scroll area asks a resizable widget's height for its width only when the policy says so.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        kit::followTheme(this);
    }

    // Nothing is cached: each call measures the entries now shown, so a changed query or width
    // needs no invalidation. The price is a full text layout per call, mouse moves included.
    std::vector<RowBox> layout(int width) const {
        std::vector<RowBox> boxes;
        const double inner = std::max(0.0, width - 2 * m::padding);
        double top = m::padding;
        for (const auto* entry : model_.shown()) {
            RowBox box = entry->kind == Kind::item ? itemBox(*entry, top, inner)
                                                   : RowBox{entry, QRectF(m::padding, top, inner, rowHeight(*entry))};
            // A QRectF's bottom is its top plus its height, so rows touch without a gap: three
            // rows of 28 after a padding of 6 start at 6, 34 and 62.
            top = box.rect.bottom();
            boxes.push_back(std::move(box));
        }
        return boxes;
    }

    int contentHeight(int width) const {
        const auto boxes = layout(width);
        // The last bottom already includes the top padding, which is taken off here and added back
        // with the lower one: a bottom of 90 with a padding of 6 gives 84 + 12 = 96. An empty list
        // is just the two paddings high.
        const double rows = boxes.empty() ? 0 : boxes.back().rect.bottom() - m::padding;
        return static_cast<int>(std::ceil(rows + 2 * m::padding));
    }

    QRect rowRect(int id) const {
        for (const auto& box : layout(width())) {
            // Rounded outwards, so the whole row lies inside the result.
            if (box.entry->id == id) return box.rect.toAlignedRect();
        }
        // An entry that the query has filtered out has no box; callers get an empty rectangle.
        return {};
    }

    QSize sizeHint() const override { return {hintWidth, contentHeight(hintWidth)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return contentHeight(width); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const auto& box : layout(width())) {
            switch (box.entry->kind) {
            case Kind::header: paintHeader(painter, box); break;
            case Kind::separator: paintSeparator(painter, box); break;
            case Kind::item: paintItem(painter, box); break;
            }
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const auto* entry = choosableAt(event->position());
        // Moving within the highlighted row causes no repaint, and moving onto a header, a
        // separator, a disabled item or the padding leaves the highlight where it was.
        if (entry == nullptr || model_.highlighted() == entry->id) return;
        model_.hover(entry->id);
        highlighted_();
    }

    void mousePressEvent(QMouseEvent* event) override {
        const auto* entry = choosableAt(event->position());
        // The id is kept instead of the pointer, to be compared with the row under the release.
        pressed_ = entry ? std::optional(entry->id) : std::nullopt;
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const auto* entry = choosableAt(event->position());
        // A click counts only when press and release fall on the same item, so dragging off a row
        // cancels it. An empty pressed_ equals no id.
        const bool clicked = entry != nullptr && pressed_ == entry->id;
        // Cleared before the pick, so the press is spent by the time the callback runs.
        pressed_.reset();
        if (clicked) pick_(entry);
    }

private:
    const AMenuEntry* choosableAt(QPointF point) const {
        for (const auto& box : layout(width())) {
            // Rows do not overlap, so the first one holding the point settles the answer, even
            // when it cannot be chosen.
            if (box.rect.contains(point))
                return box.entry->kind == Kind::item && box.entry->enabled ? box.entry : nullptr;
        }
        return nullptr;
    }

    void paintHeader(QPainter& painter, const RowBox& box) const {
        const auto locale = QLocale::system().name().toStdString();
        const QRectF text = box.rect.adjusted(m::headerPaddingX, m::headerPaddingTop, -m::headerPaddingX,
                                              -m::headerPaddingBottom);
        painter.setFont(headerFont());
        painter.setPen(kit::resolve(A::subtle, this));
        // Elided below in its uppercase form, since that is the text whose width counts.
        const auto caption = qs(text::uppercased(box.entry->title, locale));
        painter.drawText(text, Qt::AlignLeading | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(caption, Qt::ElideRight, int(text.width())));
    }

    void paintSeparator(QPainter& painter, const RowBox& box) const {
        const QRectF line(box.rect.left() + m::separatorPaddingX, box.rect.top() + m::separatorPaddingY,
                          box.rect.width() - 2 * m::separatorPaddingX, m::separatorHeight);
        painter.fillRect(line, kit::resolve(A::line, this));
    }

    void paintItem(QPainter& painter, const RowBox& box) const {
        const auto& entry = *box.entry;
        // Saved for each item, or the opacity of a disabled one would carry over to the rows after
        // it.
        painter.save();
        if (!entry.enabled) painter.setOpacity(m::disabledOpacity);
        // Filled first, so that the check, symbol and text lie on top of it.
        if (entry.enabled && model_.highlighted() == entry.id)
            kit::fillRounded(painter, box.rect, m::rowRadius, kit::resolve(A::sel, this));
        const double middle = box.rect.center().y();
        double x = box.rect.left() + m::rowPaddingX;
        if (entry.checked) {
            const double inset = (m::checkFrame - m::checkSize) / 2;
            AIcon::paint(painter, QRectF(x + inset, middle - m::checkSize / 2, m::checkSize, m::checkSize), "check",
                         m::iconWeight, kit::resolve(A::accent, this));
        }
        // Moves on whether or not a check was drawn. The steps of x here must match those in
        // textOffset, or the flag and symbol would run into the text column.
        x += m::checkFrame + m::rowSpacing;
        if (entry.flag) {
            painter.setFont(flagFont());
            painter.setPen(kit::resolve(A::fg, this));
            const double advance = QFontMetricsF(flagFont()).horizontalAdvance(qs(*entry.flag));
            painter.drawText(QRectF(x, box.rect.top(), advance, box.rect.height()), Qt::AlignCenter, qs(*entry.flag));
            x += advance + m::rowSpacing;
        }
        if (hasSymbol(entry)) {
            const double inset = (m::symbolFrame - m::symbolSize) / 2;
            kit::Symbols::paint(painter, QRectF(x + inset, middle - m::symbolSize / 2, m::symbolSize, m::symbolSize),
                                *entry.icon, m::symbolWeight, kit::resolve(A::muted, this));
        }
        paintText(painter, box);
        painter.restore();
    }

    void paintText(QPainter& painter, const RowBox& box) const {
        const auto& entry = *box.entry;
        const double left = box.rect.left() + box.textLeft;
        const double width = box.rect.right() - m::rowPaddingX - left;
        // Centres title and detail as one block: text 32 high in a row of 44 starts 6 below its
        // top. The lambda moves y by reference, so the detail begins where the title ended.
        double y = box.rect.center().y() - textHeight(box) / 2;
        const auto lines = [&](const QStringList& texts, const QFont& font, const DynColor& colour) {
            painter.setFont(font);
            painter.setPen(kit::resolve(colour, this));
            const double spacing = QFontMetricsF(font).lineSpacing();
            for (const auto& text : texts) {
                painter.drawText(QRectF(left, y, width, spacing), Qt::AlignLeading | Qt::AlignVCenter, text);
                y += spacing;
            }
        };
        lines(box.title, titleFont(entry.checked), entry.destructive ? A::dangerText : A::fg);
        // Also added when there is no detail, where it has no effect because the next call draws
        // no lines.
        y += m::titleDetailSpacing;
        lines(box.detail, detailFont(), A::subtle);
    }

    static constexpr int hintWidth = 240;

    PopupListModel& model_;
    std::function<void()> highlighted_;
    std::function<void(const AMenuEntry*)> pick_;
    // The id of the item last pressed; empty after a release or a press that hit nothing
    // choosable.
    std::optional<int> pressed_;
};

namespace {

// The rounded field behind the search icon and the text field.
class SearchRow : public QWidget {
public:
    explicit SearchRow(QLineEdit* field) {
        auto* layout = new QHBoxLayout(this);
        const int outside = int(m::padding);
        // The padding around the painted field plus the space inside it, so that icon and text
        // start within the rounded ground.
        const int inside = int(m::padding + m::searchPaddingX);
        layout->setContentsMargins(inside, outside, inside, outside);
        layout->setSpacing(int(m::searchSpacing));
        auto* icon = new AIcon("search", m::searchIconSize, m::iconWeight);
        kit::setForeground(icon, A::subtle);
        layout->addWidget(icon);
        layout->addWidget(field, 1);
        // heightFor counts this same height, so a change here must be made there too.
        setFixedHeight(int(m::searchHeight + 2 * m::padding));
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF field = QRectF(rect()).adjusted(m::padding, m::padding, -m::padding, -m::padding);
        kit::fillRounded(painter, field, m::searchRadius, kit::resolve(A::soft, this));
    }
};

// The scroll indicator: a thin capsule in the card's subtle colour over a clear track.
class ScrollIndicator : public QScrollBar {
public:
    ScrollIndicator() : QScrollBar(Qt::Vertical) {
        setFixedWidth(int(m::scrollIndicatorWidth));
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // The style still decides where the handle is, so the capsule drawn here follows the
        // scroll bar's own range and position.
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centres the capsule across the bar: a width of 8 and a thickness of 4 leave 2 on each
        // side.
        const double inset = (width() - m::scrollIndicatorThickness) / 2;
        const QRectF capsule = QRectF(handle).adjusted(inset, 2, -inset, -2);
        kit::fillRounded(painter, capsule, kit::metrics::capsule, kit::resolve(A::subtle.opacity(0.6), this));
    }
};

// The text field's palette: the token palette over a clear base, since the row paints the field's ground.
void followFieldPalette(QLineEdit* field) {
    const auto refresh = [field] {
        auto palette = kit::tokenPalette(kit::appearanceOf(field), Skins::current());
        palette.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(palette);
    };
    refresh();
    // The field is the context object of both connections, so they end when it is destroyed.
    QObject::connect(&ThemeHub::shared(), &ThemeHub::skinChanged, field, refresh);
    QObject::connect(&ThemeHub::shared(), &ThemeHub::appearanceChanged, field, refresh);
}

}  // namespace

APopupListView::APopupListView(std::vector<AMenuEntry> entries, double maxHeight, Done done, QWidget* parent)
    : QWidget(parent),
      model_(std::move(entries), QLocale::system().name().toStdString()),
      maxHeight_(maxHeight),
      done_(std::move(done)) {
    setFont(kit::font(m::fontSize));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // search_ stays null for a list that is not searchable; the methods below test it before use.
    if (model_.searchable()) {
        search_ = new QLineEdit;
        search_->setFrame(false);
        search_->setFont(kit::font(m::fontSize));
        search_->setPlaceholderText(qs(APopupList::searchPrompt()));
        followFieldPalette(search_);
        // The filter sees a key before the field does, so the arrows, Return and Escape work the
        // list while typing goes on in the field.
        search_->installEventFilter(this);
        connect(search_, &QLineEdit::textChanged, this, &APopupListView::queryChanged);
        layout->addWidget(new SearchRow(search_));
    }
    // Both callbacks lead back to this view, so the mouse ends in the same highlightChanged and
    // pick as the keyboard.
    rows_ = new PopupRows(model_, [this] { highlightChanged(); }, [this](const AMenuEntry* entry) { pick(entry); });
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBar(new ScrollIndicator);
    // Keeps the keyboard with the view or its search field, where handleKey is reached.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(rows_);
    // Must follow setWidget, which turns this property on; left on, the rows would fill a
    // rectangle over the card's ground.
    rows_->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);
    kit::followTheme(this);
}

int APopupListView::heightFor(int width) const {
    const int search = search_ ? int(m::searchHeight + 2 * m::padding) : 0;
    // With a limit of 300, a search row of 40 and rows of 500, the result is 300 and the rest is
    // scrolled to.
    return std::min(int(maxHeight_), search + rows_->contentHeight(width));
}

QRect APopupListView::rowRect(int id) const {
    return rows_->rowRect(id);
}

// Serves both the view's own key events and those filtered from the search field. True means the
// key is used up, false lets it go on to its usual receiver.
bool APopupListView::handleKey(int key) {
    switch (key) {
    case Qt::Key_Down: model_.move(1); break;
    case Qt::Key_Up: model_.move(-1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return is used up even when there is nothing to pick.
        if (const auto* entry = model_.pickHighlighted()) pick(entry);
        return true;
    case Qt::Key_Escape: pick(nullptr); return true;
    default: return false;
    }
    // Only the two arrows get here.
    highlightChanged();
    return true;
}

void APopupListView::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event->key())) QWidget::keyPressEvent(event);
}

bool APopupListView::eventFilter(QObject* watched, QEvent* event) {
    // For other keys this is false, and the field handles them as typing.
    if (watched == search_ && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

void APopupListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show scrolls and sets the focus; a later one leaves both as they are.
    if (revealed_) return;
    revealed_ = true;
    // The layout must run now: before it, the viewport has no final height and the rows no final
    // width, and the row would be centred by wrong numbers.
    layout()->activate();
    if (const auto checked = model_.firstChecked()) {
        const QRect row = rows_->rowRect(*checked);
        // Puts the first checked row in the middle: a centre at 400 in a viewport of 200 scrolls
        // to 300. The scroll bar bounds the value, so a row near the top, with a negative result,
        // stays at the start.
        scroll_->verticalScrollBar()->setValue(row.center().y() - scroll_->viewport()->height() / 2);
    }
    if (search_) search_->setFocus();
}

void APopupListView::queryChanged(const QString& query) {
    model_.setQuery(query.toStdString());
    // The filtered rows have a new total height, which the scroll area asks for only after this
    // call.
    rows_->updateGeometry();
    highlightChanged();
}

void APopupListView::highlightChanged() {
    rows_->update();
    if (const auto id = model_.highlighted()) {
        // The rectangle is empty if the highlighted entry is not among the rows shown, and then
        // nothing scrolls.
        const QRect row = rows_->rowRect(*id);
        // Aims at the row's centre with half its height as the margin, which brings the whole row
        // into view and does not scroll when it is there already.
        if (!row.isEmpty()) scroll_->ensureVisible(row.center().x(), row.center().y(), 0, row.height() / 2);
    }
}

void APopupListView::pick(const AMenuEntry* entry) {
    // With an empty done_ a pick has no effect.
    if (done_) done_(entry);
}

void APopupListView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect();
    // The ground goes first; the child widgets paint over it and leave it visible between their
    // own marks.
    kit::fillRounded(painter, card, m::radius, kit::resolve(A::pop, this));
    kit::strokeRounded(painter, card, m::radius, kit::resolve(A::soft2, this), m::borderWidth);
}

}  // namespace tolvex
