/*
 * Draws one drop-down list and turns mouse, keyboard, search text and assistive-tool requests into
 * at most one picked entry for the owner's callback. The view owns a model holding the entries,
 * the filter and the highlight, and the row widget works on that same model by reference. Row
 * geometry isn't stored: painting, hit testing, scrolling and accessibility each lay the rows out
 * again at the current width, so they agree as long as they share the same measuring helpers.
 * Input changes the model first, then the view repaints, announces the highlight and scrolls to
 * it. A pick, or a null entry for Escape, leaves through the callback given at construction.
 */
#include "Kit/Popups/APopupListView.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

#include "Kit/A/AIcon.hpp"
#include "Kit/Popups/APopupList.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/Symbols.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {

namespace list = kit::metrics::popupList;

namespace {

using Kind = AMenuEntry::Kind;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A checked title is semibold and so wider, which can change where it wraps. Measuring and
// painting must both pass the entry's own checked state, or the lines won't fit the row sized for
// them.
QFont titleFont(bool checked) {
    return kit::font(list::fontSize, checked ? kit::FontWeight::semibold : kit::FontWeight::regular);
}

QFont detailFont() { return kit::font(list::detailFontSize); }

QFont headerFont() {
    auto font = kit::font(list::headerFontSize, kit::FontWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, list::headerTracking);
    return font;
}

QFont flagFont() { return kit::font(list::flagFontSize); }

// An icon that is set but empty counts as none, so it takes no column and the text moves up to the
// left.
bool hasSymbol(const AMenuEntry& entry) { return entry.icon && !entry.icon->empty(); }

// The text broken at words into at most `maxLines` lines of `width`; the last one shown ends elided. An empty text
// still takes one line.
QStringList wrapped(const QString& text, const QFont& font, double width) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can, and inside a word only when that word alone is wider than
    // the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // createLine hands back an invalid line once the text is used up, which ends the loop for
    // texts shorter than the limit.
    for (auto line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just what the layout put on
        // it, so the ellipsis stands for everything cut off. Were maxLines 2, the first line is
        // stored, the size is then 1, and the second gets the whole rest; a rest that fits is left
        // unelided.
        if (lines.size() == list::maxLines - 1) {
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Keeps the result non-empty, so a title is counted as at least one line of height.
    if (lines.isEmpty()) lines << QString();
    return lines;
}

// One row as laid out at a width: its rectangle in the list's content, and an item's text column.
struct RowBox {
    // Borrowed from the model, not owned. Boxes are built for one paint or one query and then
    // dropped, so the pointer isn't kept across a change of the entries.
    const AMenuEntry* entry = nullptr;
    QRectF rect{};
    // Measured from the row's left edge, not the list's; painting adds the rectangle's left to it.
    double textLeft = 0;
    QStringList title{};
    // Empty when the entry has no detail, and textHeight then adds no gap below the title.
    QStringList detail{};
};

// Used both to size the row and to centre the text in it, so a change here moves the two together.
double textHeight(const RowBox& box) {
    double height = box.title.size() * QFontMetricsF(titleFont(box.entry->checked)).lineSpacing();
    if (!box.detail.isEmpty())
        height += list::titleDetailSpacing + box.detail.size() * QFontMetricsF(detailFont()).lineSpacing();
    return height;
}

// Where the text column of an item starts, from the row's left edge: after the check column, the flag and the
// symbol, each followed by the row's spacing.
double textOffset(const AMenuEntry& entry) {
    // The check column is counted for unchecked entries too, so titles line up whether or not a
    // row has its mark. paintItem walks the same columns in the same order; a column added in one
    // place must be added in the other, or the text will overlap the symbols.
    double x = list::rowPaddingX + list::checkFrame + list::rowSpacing;
    if (entry.flag) x += QFontMetricsF(flagFont()).horizontalAdvance(qs(*entry.flag)) + list::rowSpacing;
    if (hasSymbol(entry)) x += list::symbolFrame + list::rowSpacing;
    return x;
}

RowBox itemBox(const AMenuEntry& entry, double top, double width) {
    RowBox box{&entry};
    box.textLeft = textOffset(entry);
    // In a very narrow list the columns can use up the whole row; the floor of 1 keeps the
    // wrapping width positive.
    const double textWidth = std::max(1.0, width - box.textLeft - list::rowPaddingX);
    box.title = wrapped(qs(entry.title), titleFont(entry.checked), textWidth);
    if (entry.detail) box.detail = wrapped(qs(*entry.detail), detailFont(), textWidth);
    const double padding = entry.detail ? list::rowPaddingYWithDetail : list::rowPaddingY;
    // The text height is rounded up before the padding is added: 31.2 of text with a padding of 5
    // gives 32 + 10 = 42. Short rows are raised to the minimum height.
    const double height = std::max(list::rowMinHeight, std::ceil(textHeight(box)) + 2 * padding);
    box.rect = QRectF(list::padding, top, width, height);
    return box;
}

// Covers separators and headers only; items depend on the width and get their height from itemBox.
// The separator is tested first and whatever is left is measured as a header.
double rowHeight(const AMenuEntry& entry) {
    if (entry.kind == Kind::separator) return list::separatorHeight + 2 * list::separatorPaddingY;
    return std::ceil(list::headerPaddingTop + QFontMetricsF(headerFont()).height() + list::headerPaddingBottom);
}

// Whether the keys work this list: it is in the open popup, or the focus is inside its card. Only then is its
// highlighted row the focused one; a list drawn in a page otherwise would claim the focus beside the real one.
bool takesKeys(const QWidget* rows) {
    if (rows->window() == QApplication::activePopupWidget()) return true;
    // The rows sit inside the scroll area's viewport, so the card is some levels up and has to be
    // searched for. Asking the card instead of the rows makes focus in the search field count as
    // well, since that field is a sibling branch.
    const QWidget* card = rows->parentWidget();
    while (card != nullptr && qobject_cast<const APopupListView*>(card) == nullptr) card = card->parentWidget();
    const QWidget* focus = QApplication::focusWidget();
    return card != nullptr && focus != nullptr && (focus == card || card->isAncestorOf(focus));
}

}  // namespace

// The rows of the entries on view, drawn and hit-tested from one layout of the current width.
class PopupRows : public QWidget {
public:
    // The model is shared with the view by reference, so a highlight moved by a key there is what
    // the next paint here shows. The two callbacks are how the rows report a hover change and a
    // pick.
    PopupRows(PopupListModel& model, std::function<void()> highlighted, std::function<void(const AMenuEntry*)> pick)
        : model_(model), highlighted_(std::move(highlighted)), pick_(std::move(pick)) {
        // Without tracking, Qt sends move events only while a button is held, and hovering would
        // not move the highlight.
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        // The scroll area asks a resizable widget's height for its width only when the policy says so.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        kit::followTheme(this);
    }

    // Stacks the rows on view from the top padding down, each starting where the one before ends.
    // At width 240 with a padding of 6, each row is 228 wide and starts at x = 6. The boxes come
    // in the order of the model's shown entries.
    std::vector<RowBox> layout(int width) const {
        std::vector<RowBox> boxes;
        // Stops the row width from going negative when the widget is narrower than its two
        // paddings.
        const double inner = std::max(0.0, width - 2 * list::padding);
        double top = list::padding;
        for (const auto* entry : model_.shown()) {
            RowBox box = entry->kind == Kind::item
                             ? itemBox(*entry, top, inner)
                             : RowBox{entry, QRectF(list::padding, top, inner, rowHeight(*entry))};
            top = box.rect.bottom();
            boxes.push_back(std::move(box));
        }
        return boxes;
    }

    int contentHeight(int width) const {
        const auto boxes = layout(width);
        // The last row's bottom already includes the top padding, so that is taken off before both
        // paddings are added. With a padding of 6 and 100 of rows, the bottom is 106, the rows
        // count 100 and the height is 112; with no rows it is 12.
        const double rows = boxes.empty() ? 0 : boxes.back().rect.bottom() - list::padding;
        return static_cast<int>(std::ceil(rows + 2 * list::padding));
    }

    // In the coordinates of this widget, rounded outwards to whole pixels so the row is fully
    // covered. An id that the search has filtered out gives an empty rectangle, which callers test
    // for.
    QRect rowRect(int id) const {
        for (const auto& box : layout(width())) {
            if (box.entry->id == id) return box.rect.toAlignedRect();
        }
        return {};
    }

    const PopupListModel& model() const { return model_; }
    // The entry on view at a point of the rows, whatever its kind; null between rows.
    const AMenuEntry* entryAt(QPointF point) const {
        for (const auto& box : layout(width())) {
            // QRectF counts its edges as inside, so a point exactly on the border of two rows
            // belongs to the upper one, which is tried first.
            if (box.rect.contains(point)) return box.entry;
        }
        return nullptr;
    }
    // Picks the entry with this id when it is choosable, as a click on it does.
    void pickById(int id) {
        // Looks the id up again at the moment of the pick, so a request for a row that has since
        // been filtered out does nothing.
        for (const auto* entry : model_.choosable()) {
            if (entry->id == id) return pick_(entry);
        }
    }
    // Tells assistive tools which row now has the highlight: it takes the selection, and the focus when the list has
    // it. (Qt passes the events on only to tools that listen.)
    void announceHighlight() {
        if (!model_.highlighted()) return;
        const auto shown = model_.shown();
        for (std::size_t index = 0; index < shown.size(); ++index) {
            if (shown[index]->id != *model_.highlighted() || !shown[index]->enabled) continue;
            for (const auto type : {QAccessible::Focus, QAccessible::Selection}) {
                if (type == QAccessible::Focus && !takesKeys(this)) continue;
                QAccessibleEvent event(this, type);
                // The child number is the position among all shown rows, headers and separators
                // included. RowsAccessible::child must count the same way, or a tool would be told
                // of the wrong row.
                event.setChild(int(index));
                QAccessible::updateAccessibility(&event);
            }
        }
    }

    // The width is only a starting hint; the real height comes from heightForWidth once the scroll
    // area has set the width.
    QSize sizeHint() const override { return {hintWidth, contentHeight(hintWidth)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return contentHeight(width); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const auto& box : layout(width())) {
            switch (box.entry->kind) {
                case Kind::header:
                    paintHeader(painter, box);
                    break;
                case Kind::separator:
                    paintSeparator(painter, box);
                    break;
                case Kind::item:
                    paintItem(painter, box);
                    break;
            }
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const auto* entry = choosableAt(event->position());
        // Moves within the highlighted row stop here, which saves a repaint and a repeated
        // announcement. Over a header, a separator or a disabled row the last highlight stays.
        if (entry == nullptr || model_.highlighted() == entry->id) return;
        model_.hover(entry->id);
        highlighted_();
    }

    void mousePressEvent(QMouseEvent* event) override {
        const auto* entry = choosableAt(event->position());
        // A press on anything that can't be chosen clears the memory, so a release over an item
        // afterwards doesn't count as a click.
        pressed_ = entry ? std::optional(entry->id) : std::nullopt;
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const auto* entry = choosableAt(event->position());
        // A click needs press and release on the same entry; dragging from one row to another
        // picks nothing. Ids are compared, not pointers.
        const bool clicked = entry != nullptr && pressed_ == entry->id;
        // The press is forgotten before the callback runs, and nothing in this widget is touched
        // after it.
        pressed_.reset();
        if (clicked) pick_(entry);
    }

private:
    const AMenuEntry* choosableAt(QPointF point) const {
        const auto* entry = entryAt(point);
        return entry && entry->kind == Kind::item && entry->enabled ? entry : nullptr;
    }

    void paintHeader(QPainter& painter, const RowBox& box) const {
        // Upper case depends on the locale: Turkish, for example, capitalises i as İ.
        const auto locale = QLocale::system().name().toStdString();
        const QRectF text = box.rect.adjusted(list::headerPaddingX, list::headerPaddingTop, -list::headerPaddingX,
                                              -list::headerPaddingBottom);
        painter.setFont(headerFont());
        painter.setPen(kit::resolve(A::subtle, this));
        const auto caption = qs(text::uppercased(box.entry->title, locale));
        // Elided after the change of case, because capitals are usually wider. The painter's
        // metrics follow the font set above, so the font has to be set first.
        const QString shown = painter.fontMetrics().elidedText(caption, Qt::ElideRight, int(text.width()));
        painter.drawText(text, textFlags(*this, Qt::AlignLeading | Qt::AlignVCenter, shown), shown);
    }

    void paintSeparator(QPainter& painter, const RowBox& box) const {
        const QRectF line(box.rect.left() + list::separatorPaddingX, box.rect.top() + list::separatorPaddingY,
                          box.rect.width() - 2 * list::separatorPaddingX, list::separatorHeight);
        painter.fillRect(line, kit::resolve(A::line, this));
    }

    void paintItem(QPainter& painter, const RowBox& box) const {
        const auto& entry = *box.entry;
        painter.save();
        // Fades the whole row, flag and symbol included, until the restore at the end keeps it
        // from reaching the next row.
        if (!entry.enabled) painter.setOpacity(list::disabledOpacity);
        // Painted before everything else in the row, so the mark, symbol and text lie on top of
        // it.
        if (entry.enabled && model_.highlighted() == entry.id)
            kit::fillRounded(painter, box.rect, list::rowRadius, kit::resolve(A::sel, this));
        const double middle = box.rect.center().y();
        double x = box.rect.left() + list::rowPaddingX;
        if (entry.checked) {
            // Centres the smaller mark in its column: a frame of 16 and a mark of 10 leave 3 on
            // each side.
            const double inset = (list::checkFrame - list::checkSize) / 2;
            const QRectF frame(x + inset, middle - list::checkSize / 2, list::checkSize, list::checkSize);
            AIcon::paint(painter, frame, "check", list::iconWeight, kit::resolve(A::accent, this));
        }
        // Moves on even when no mark was drawn, matching the column that textOffset reserves.
        x += list::checkFrame + list::rowSpacing;
        if (entry.flag) {
            painter.setFont(flagFont());
            painter.setPen(kit::resolve(A::fg, this));
            const double advance = QFontMetricsF(flagFont()).horizontalAdvance(qs(*entry.flag));
            painter.drawText(QRectF(x, box.rect.top(), advance, box.rect.height()), Qt::AlignCenter, qs(*entry.flag));
            x += advance + list::rowSpacing;
        }
        if (hasSymbol(entry)) {
            const double inset = (list::symbolFrame - list::symbolSize) / 2;
            const QRectF frame(x + inset, middle - list::symbolSize / 2, list::symbolSize, list::symbolSize);
            kit::Symbols::paint(painter, frame, *entry.icon, list::symbolWeight, kit::resolve(A::muted, this));
        }
        paintText(painter, box);
        painter.restore();
    }

    void paintText(QPainter& painter, const RowBox& box) const {
        const auto& entry = *box.entry;
        const double left = box.rect.left() + box.textLeft;
        // Comes to the same width itemBox wrapped the text at, so the stored lines fit without
        // being broken again.
        const double width = box.rect.right() - list::rowPaddingX - left;
        // Centres title and detail as one block, which matters when the minimum height makes the
        // row taller than its text.
        double y = box.rect.center().y() - textHeight(box) / 2;
        const auto lines = [&](const QStringList& texts, const QFont& font, const DynColor& colour) {
            painter.setFont(font);
            painter.setPen(kit::resolve(colour, this));
            const double spacing = QFontMetricsF(font).lineSpacing();
            for (const auto& text : texts) {
                painter.drawText(QRectF(left, y, width, spacing),
                                 textFlags(*this, Qt::AlignLeading | Qt::AlignVCenter, text), text);
                y += spacing;
            }
        };
        lines(box.title, titleFont(entry.checked), entry.destructive ? A::dangerText : A::fg);
        // Without a detail this gap has no effect: textHeight left it out, and no line is drawn
        // after it.
        y += list::titleDetailSpacing;
        lines(box.detail, detailFont(), A::subtle);
    }

    static constexpr int hintWidth = 240;

    PopupListModel& model_;
    std::function<void()> highlighted_;
    std::function<void(const AMenuEntry*)> pick_;
    // The id of the entry under the last press; empty when there is none or once the button is
    // released.
    std::optional<int> pressed_;
};

namespace {

// One row as assistive tools read it: an item is a list item named by its title, checkable, disabled when it is,
// selected while it has the highlight and focused too while its list has the keys; it can be pressed like a click.
// A header reads as text, a separator as a separator. It stays valid while its row is on view.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Keeps the id, not a pointer to the entry. Each query looks the entry up among the rows on
    // view, so a row that is filtered out turns invalid, and turns valid again when the search
    // brings it back.
    RowAccessible(PopupRows* rows, int id) : rows_(rows), id_(id) {}

    bool isValid() const override { return entry() != nullptr; }
    // There is no QObject behind a single row, so Qt can't drop this interface along with one;
    // RowsAccessible deletes it by its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return rows_ ? rows_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(rows_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text which) const override {
        const auto* row = entry();
        if (row == nullptr || row->kind == Kind::separator) return {};
        if (which == QAccessible::Name) return qs(row->title);
        if (which == QAccessible::Description && row->detail) return qs(*row->detail);
        return {};
    }

    QRect rect() const override {
        // Also guards the calls below, since a valid entry implies that the row widget still
        // exists.
        if (!isValid()) return {};
        const QRect row = rows_->rowRect(id_);
        return QRect(rows_->mapToGlobal(row.topLeft()), row.size());
    }

    QAccessible::Role role() const override {
        const auto* row = entry();
        if (row == nullptr) return QAccessible::NoRole;
        switch (row->kind) {
            case Kind::header:
                return QAccessible::StaticText;
            case Kind::separator:
                return QAccessible::Separator;
            case Kind::item:
                break;
        }
        return QAccessible::ListItem;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        const auto* row = entry();
        if (row == nullptr) {
            state.invalid = true;
            return state;
        }
        // Headers and separators keep the default state: not focusable, selectable or checkable.
        if (row->kind != Kind::item) return state;
        state.disabled = !row->enabled;
        state.checkable = true;
        state.checked = row->checked;
        state.focusable = row->enabled;
        state.selectable = row->enabled;
        const bool highlighted = row->enabled && rows_->model().highlighted() == id_;
        // Selection follows the highlight alone, while focus also needs the list to have the keys,
        // the same split announceHighlight makes.
        state.focused = highlighted && takesKeys(rows_);
        state.selected = highlighted;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast has to name the base class: with two bases the action part lies at another
        // address than the object, and a plain void pointer would lose that.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        const auto* row = entry();
        return row && row->kind == Kind::item && row->enabled ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        // The name alone isn't enough to pick; pickById checks again that the entry can be chosen
        // now.
        if (name == pressAction() && rows_) rows_->pickById(id_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const AMenuEntry* entry() const {
        if (!rows_) return nullptr;
        for (const auto* entry : rows_->model().shown()) {
            if (entry->id == id_) return entry;
        }
        return nullptr;
    }

    // Becomes null when the row widget is destroyed, which a tool holding on to this interface may
    // outlive.
    QPointer<PopupRows> rows_;
    int id_;
};

// The rows as assistive tools read them: a list whose children are the rows on view, the highlighted item its
// focused child. Each row's interface is made once and kept in Qt's cache until the list goes.
class RowsAccessible : public QAccessibleWidget {
public:
    explicit RowsAccessible(PopupRows* rows) : QAccessibleWidget(rows, QAccessible::List) {}
    ~RowsAccessible() override {
        // The row interfaces belong to Qt's cache and have no object to end with, so they are
        // removed here by their ids.
        for (const auto& [entry, id] : children_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(rows()->model().shown().size()); }

    QAccessibleInterface* child(int index) const override {
        const auto shown = rows()->model().shown();
        if (index < 0 || index >= int(shown.size())) return nullptr;
        return row(shown[index]->id);
    }

    // Compares only with interfaces already made and creates none. A row that was never handed
    // out, or is no longer on view, gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto shown = rows()->model().shown();
        for (std::size_t index = 0; index < shown.size(); ++index) {
            if (const auto found = children_.find(shown[index]->id);
                found != children_.end() && QAccessible::accessibleInterface(found->second) == child)
                return int(index);
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // Tools ask in screen coordinates, while entryAt expects those of the rows.
        const auto* entry = rows()->entryAt(rows()->mapFromGlobal(QPoint(x, y)));
        return entry ? row(entry->id) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const auto& model = rows()->model();
        for (const auto* entry : model.choosable()) {
            if (entry->id == model.highlighted()) return row(entry->id);
        }
        return nullptr;
    }

private:
    PopupRows* rows() const { return static_cast<PopupRows*>(widget()); }

    // Makes the row's interface on first request and finds it by entry id afterwards, so a tool
    // gets the same object for a row even when a search has moved it to another index.
    QAccessibleInterface* row(int entry) const {
        auto found = children_.find(entry);
        if (found == children_.end())
            found = children_.emplace(entry, QAccessible::registerAccessibleInterface(new RowAccessible(rows(), entry)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }

    // Maps entry id to Qt's interface id. Mutable because the const queries fill it on demand.
    mutable std::map<int, QAccessible::Id> children_;
};

QAccessibleInterface* rowsAccessible(const QString&, QObject* object) {
    auto* rows = dynamic_cast<PopupRows*>(object);
    // Null for any other object lets Qt go on to its other factories.
    return rows ? new RowsAccessible(rows) : nullptr;
}

// The rounded field behind the search icon and the text field.
class SearchRow : public QWidget {
public:
    explicit SearchRow(QLineEdit* field) {
        auto* layout = new QHBoxLayout(this);
        const int outside = int(list::padding);
        // The outer padding frames the painted field; the icon and text sit further in by the
        // field's own padding.
        const int inside = int(list::padding + list::searchPaddingX);
        layout->setContentsMargins(inside, outside, inside, outside);
        layout->setSpacing(int(list::searchSpacing));
        auto* icon = new AIcon("search", list::searchIconSize, list::iconWeight);
        kit::setForeground(icon, A::subtle);
        layout->addWidget(icon);
        layout->addWidget(field, 1);
        // heightFor adds this same sum for the search row, so both must change together or the
        // list opens at the wrong height.
        setFixedHeight(int(list::searchHeight + 2 * list::padding));
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF field = QRectF(rect()).adjusted(list::padding, list::padding, -list::padding, -list::padding);
        kit::fillRounded(painter, field, list::searchRadius, kit::resolve(A::soft, this));
    }
};

// The scroll indicator: a thin capsule in the card's subtle colour over a clear track.
class ScrollIndicator : public QScrollBar {
public:
    ScrollIndicator() : QScrollBar(Qt::Vertical) {
        setFixedWidth(int(list::scrollIndicatorWidth));
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // The style works out where the handle is; only the drawing is replaced, so dragging and
        // paging keep their usual geometry.
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centres the capsule across the bar: a width of 10 and a thickness of 4 leave 3 on each
        // side.
        const double inset = (width() - list::scrollIndicatorThickness) / 2;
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
    // The field is the context object of both connections, so Qt ends them when the field is
    // destroyed and the captured pointer isn't used after that.
    QObject::connect(&ThemeHub::shared(), &ThemeHub::skinChanged, field, refresh);
    QObject::connect(&ThemeHub::shared(), &ThemeHub::appearanceChanged, field, refresh);
}

}  // namespace

APopupListView::APopupListView(std::vector<AMenuEntry> entries, double maxHeight, Done done, QWidget* parent)
    : QWidget(parent),
      model_(std::move(entries), QLocale::system().name().toStdString()),
      maxHeight_(maxHeight),
      done_(std::move(done)) {
    // A function-local static, so the factory is registered once per process, however many lists
    // are built.
    static const bool installed = (QAccessible::installFactory(rowsAccessible), true);
    (void)installed;
    setFont(kit::font(list::fontSize));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (model_.searchable()) {
        search_ = new QLineEdit;
        search_->setFrame(false);
        search_->setFont(kit::font(list::fontSize));
        search_->setPlaceholderText(qs(APopupList::searchPrompt()));
        followFieldPalette(search_);
        // The focus is in the field while searching, so the list's keys arrive there first and
        // have to be caught on the way.
        search_->installEventFilter(this);
        connect(search_, &QLineEdit::textChanged, this, &APopupListView::queryChanged);
        layout->addWidget(new SearchRow(search_));
    }
    rows_ = new PopupRows(
        model_, [this] { highlightChanged(); }, [this](const AMenuEntry* entry) { pick(entry); });
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBar(new ScrollIndicator);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(rows_);
    // Must come after setWidget, which turns the background fill on for the widget it is given;
    // earlier, it would be undone and the rows would cover the card.
    rows_->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);
    kit::followTheme(this);
}

int APopupListView::heightFor(int width) const {
    // Without a search field its row takes no height. The total is capped and the rows scroll
    // beyond that: a limit of 400 with 40 of search and 500 of rows gives 400.
    const int search = search_ ? int(list::searchHeight + 2 * list::padding) : 0;
    return std::min(int(maxHeight_), search + rows_->contentHeight(width));
}

QRect APopupListView::rowRect(int id) const { return rows_->rowRect(id); }

// Returns true when the key was used up. Up and Down go on to the shared update at the end; Return
// counts as used even when nothing is highlighted, so it doesn't travel on to a parent.
bool APopupListView::handleKey(int key) {
    switch (key) {
        case Qt::Key_Down:
            model_.move(1);
            break;
        case Qt::Key_Up:
            model_.move(-1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (const auto* entry = model_.pickHighlighted()) pick(entry);
            return true;
        case Qt::Key_Escape:
            // Null tells the owner that the list was dismissed without a choice.
            pick(nullptr);
            return true;
        default:
            return false;
    }
    highlightChanged();
    return true;
}

void APopupListView::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event->key())) QWidget::keyPressEvent(event);
}

bool APopupListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

void APopupListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The opening position is set on the first show only, so hiding and showing again keeps the
    // user's scroll position.
    if (revealed_) return;
    revealed_ = true;
    // Applies the pending layout now; without it the row rectangles and viewport height read below
    // could still be those from before sizing.
    layout()->activate();
    if (const auto checked = model_.firstChecked()) {
        const QRect row = rows_->rowRect(*checked);
        // Puts the checked row in the middle: a centre at 500 in a viewport of 300 scrolls to 350.
        // The scroll bar clamps values past either end.
        scroll_->verticalScrollBar()->setValue(row.center().y() - scroll_->viewport()->height() / 2);
    }
    if (search_) search_->setFocus();
    rows_->announceHighlight();
}

void APopupListView::queryChanged(const QString& query) {
    model_.setQuery(query.toStdString());
    // The number of rows may have changed, so the scroll area has to ask for their height again,
    // or its range would be that of the old filter.
    rows_->updateGeometry();
    highlightChanged();
}

void APopupListView::highlightChanged() {
    rows_->update();
    rows_->announceHighlight();
    if (const auto id = model_.highlighted()) {
        const QRect row = rows_->rowRect(*id);
        // Half the row's height as margin around its centre brings the whole row into view: a row
        // from 100 to 130 is asked for as 115 with 15 either way. A highlight without a row on
        // view is skipped.
        if (!row.isEmpty()) scroll_->ensureVisible(row.center().x(), row.center().y(), 0, row.height() / 2);
    }
}

void APopupListView::pick(const AMenuEntry* entry) {
    // Every way of picking, by click, key or assistive tool, ends here. An empty callback is
    // allowed and makes the pick do nothing.
    if (done_) done_(entry);
}

void APopupListView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect();
    // The fill goes first, so the border drawn next stays visible on top of it.
    kit::fillRounded(painter, card, list::radius, kit::resolve(A::pop, this));
    kit::strokeRounded(painter, card, list::radius, kit::resolve(A::soft2, this), list::borderWidth);
}

}  // namespace tolvex
