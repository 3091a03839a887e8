/*
 * Works out the text, icon and size of a select field from the current choice and paints them. The
 * choice is asked for anew by each size, name and paint, so none of it is cached here. fixedWidth,
 * contentRect and paintEvent rely on the same paddings and gaps, so a change to one has to be
 * matched in the others. A click passes through openMenu to the derived openList, and refresh
 * brings name, size and picture up to date after a pick.
 */
#include "Kit/DS/DSSelect.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Symbols.hpp"
#include "Kit/Text/ContentDirection.hpp"

namespace tolvex {

namespace {

namespace m = kit::metrics;
using F = SkinField;

// The chevron is drawn a little heavier than a plain symbol, like semibold text.
constexpr double chevronWeight = 2.5;

const m::DSMeasures& selectMeasures(DSSize size) { return size == DSSize::sm ? m::dsSelectSm : m::dsSelectMd; }

const char* chevron() { return Skins::current() == Skin::graphite ? "chevron.down" : "chevron.up.chevron.down"; }

}  // namespace

// current is pure virtual while this runs, so nothing here may ask for the shown text. The derived
// constructor calls refresh once its selection and options exist.
DSSelectBase::DSSelectBase(DSSize size, DSSelectLook look, QWidget* parent)
    : DSHoverButton(true, 0, parent), size_(size), look_(std::move(look)), anchor_(this) {
    // A combo box, read as it shows: the lead text, then the choice. (Qt's bridge passes no popup state on, so a menu
    // button would read as a plain push button.)
    kit::readAs(staticMetaObject,
                {.role = QAccessible::ComboBox, .name = [](const QWidget& widget) {
                     const auto& select = static_cast<const DSSelectBase&>(widget);
                     const std::string shown = select.shownText();
                     const auto& prefix = select.look_.prefix;
                     // A prefix "Sort" with the choice "Name" reads "Sort Name". An empty prefix
                     // is left out here, so the reading does not begin with a space.
                     return QString::fromStdString(prefix && !prefix->empty() ? *prefix + " " + shown : shown);
                 }});
    setAttribute(Qt::WA_Hover);
    setFont(kit::font(selectMeasures(size).font));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets a layout ask for the height at a given width, so that a narrow field can grow for a
    // second title line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, &DSSelectBase::openMenu);
}

std::string DSSelectBase::shownText() const {
    // A label that is set but empty still replaces the title. Without a label, a selection that
    // matches no item shows as empty text.
    if (look_.label) return *look_.label;
    const auto choice = current();
    return choice ? choice->title : std::string();
}

std::optional<std::string> DSSelectBase::shownIcon() const {
    std::optional<std::string> icon = look_.icon;
    // Only an unset icon falls back to the choice's. An empty one skips this step and is dropped
    // below, which is how a look hides the choice's icon.
    if (!icon) {
        if (const auto choice = current()) icon = choice->icon;
    }
    if (icon && icon->empty()) return std::nullopt;
    return icon;
}

QFont DSSelectBase::titleFont() const {
    // A prefix, even an empty one, makes the title semibold. Title widths must be measured with
    // this font and not with font(), or the wrapping would be judged wrongly.
    return look_.prefix ? kit::font(selectMeasures(size_).font, kit::FontWeight::semibold) : font();
}

double DSSelectBase::cornerRadius() const {
    if (look_.plain || size_ == DSSize::sm) return m::dsRadius(m::dsButtonGraphiteRadius);
    return m::dsSelectMdRadius();
}

void DSSelectBase::refresh() {
    nameAnchor();
    kit::announceName(this);
    // A new title can change the size hint, and update() alone would leave the layout with the old
    // one.
    updateGeometry();
    update();
}

// The name follows the shown text, which the caller may change behind the binding: it is renewed at each paint.
void DSSelectBase::nameAnchor() {
    std::string name = "select:";
    if (look_.prefix) name += *look_.prefix + " ";
    uiAnchor(this, name + shownText());
}

void DSSelectBase::openMenu() {
    if (QWidget* over = anchor_.view()) openList(over);
}

// Everything but the title: paddings, the icon and prefix with their gaps, the spacer and the chevron.
double DSSelectBase::fixedWidth() const {
    const auto& size = selectMeasures(size_);
    // The spacing counts twice, once on each side of the spacer. With, say, a leading inset of 10,
    // padding 10, spacing 6, spacer 8 and chevron 10, the sum is 50.
    double width =
        m::dsSelectLeading() + size.padding + size.spacing + m::dsSelectMinSpacer + size.spacing + m::dsSelectChevron;
    // The icon is a square with the font size as its side.
    if (shownIcon()) width += size.font + size.spacing;
    if (look_.prefix)
        width += QFontMetricsF(font()).horizontalAdvance(QString::fromStdString(*look_.prefix)) + size.spacing;
    return width;
}

int DSSelectBase::titleLines(double width) const {
    const double title = QFontMetricsF(titleFont()).horizontalAdvance(QString::fromStdString(shownText()));
    // Two is the cap, not a measurement: a title 150 wide gets one line in 160, two in 100 and
    // still two in 40.
    return title <= width ? 1 : 2;
}

QSize DSSelectBase::sizeHint() const {
    const double title = QFontMetricsF(titleFont()).horizontalAdvance(QString::fromStdString(shownText()));
    // Rounded up, since a width cut below the title's own would make titleLines count two lines at
    // the preferred size.
    const double width = std::ceil(fixedWidth() + title);
    return {static_cast<int>(width), heightForWidth(static_cast<int>(width))};
}

QSize DSSelectBase::minimumSizeHint() const {
    // At its narrowest the field has no room left for the title; the icon, prefix and chevron keep
    // theirs.
    return {static_cast<int>(std::ceil(fixedWidth())), static_cast<int>(selectMeasures(size_).height)};
}

// The title wraps to two lines at most and keeps its full height.
int DSSelectBase::heightForWidth(int width) const {
    const double lines = titleLines(width - fixedWidth()) * QFontMetricsF(titleFont()).lineSpacing();
    // The size's own height is a lower bound. With a line spacing of 16, vertical padding of 6 and
    // a height of 30, one line needs 28 and gets 30, while two lines get 44.
    return static_cast<int>(std::ceil(std::max(selectMeasures(size_).height, lines + 2 * m::dsSelectVerticalPadding)));
}

QRectF DSSelectBase::contentRect() const {
    const double vertical = m::dsSelectVerticalPadding;
    // The left side here is the leading one, even in a right-to-left layout; paintEvent mirrors
    // what it places inside.
    return QRectF(rect()).adjusted(m::dsSelectLeading(), vertical, -selectMeasures(size_).padding, -vertical);
}

void DSSelectBase::paintEvent(QPaintEvent*) {
    nameAnchor();
    const auto& size = selectMeasures(size_);
    const auto colour = [this](const DynColor& c) { return kit::resolve(c, this); };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : m::dsDisabledOpacity);

    std::optional<QColor> border;
    QColor fill = Qt::transparent;
    if (look_.plain) {
        if (hovered()) fill = colour(F::sunken);
    } else {
        fill = colour(F::surface);
        border = colour(hovered() ? DynColor(F::subtle).opacity(0.6) : DynColor(F::line));
    }
    RoundedGround::paint(painter, QRectF(rect()), fill, border, cornerRadius(), 1);

    // Laid out from the leading edge, then mirrored for a right-to-left layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto placed = [this, rtl](QRectF r) {
        // Only the rectangles are mirrored, so text and symbols are not flipped. QRectF::right()
        // is the true edge and needs no correction: in a width of 200, a box from 10 to 30 moves
        // to 170 and ends at 190.
        if (rtl) r.moveLeft(width() - r.right());
        return r;
    };
    const QRectF content = contentRect();
    const double middle = content.center().y();
    const QColor muted = colour(F::muted);
    double x = content.left();
    if (const auto icon = shownIcon()) {
        kit::Symbols::paint(painter, placed({x, middle - size.font / 2, size.font, size.font}), *icon,
                            m::dsSymbolWeight, muted);
        x += size.font + size.spacing;
    }
    if (look_.prefix) {
        const QString prefix = QString::fromStdString(*look_.prefix);
        const double advance = QFontMetricsF(font()).horizontalAdvance(prefix);
        painter.setFont(font());
        painter.setPen(muted);
        painter.drawText(placed({x, content.top(), advance, content.height()}),
                         textFlags(*this, Qt::AlignLeading | Qt::AlignVCenter, prefix), prefix);
        x += advance + size.spacing;
    }
    const double chevronLeft = content.right() - m::dsSelectChevron;
    // Takes off the same gaps as fixedWidth, so at the preferred width the title gets at least its
    // full advance. In a narrower field the result stops at 0 instead of turning negative.
    const double titleWidth = std::max(0.0, chevronLeft - size.spacing - m::dsSelectMinSpacer - size.spacing - x);
    const QFont title = titleFont();
    const QFontMetricsF metrics(title);
    // The title box is at most two lines high and is centred on the same middle as the icon and
    // the chevron.
    const double titleHeight = std::min(content.height(), 2 * metrics.lineSpacing());
    painter.setFont(title);
    painter.setPen(colour(F::fg));
    const QString shown = QString::fromStdString(shownText());
    painter.drawText(placed({x, middle - titleHeight / 2, titleWidth, titleHeight}),
                     textFlags(*this, Qt::AlignLeading | Qt::AlignVCenter, shown) | Qt::TextWordWrap, shown);
    kit::Symbols::paint(painter,
                        placed({chevronLeft, middle - m::dsSelectChevron / 2, m::dsSelectChevron, m::dsSelectChevron}),
                        chevron(), chevronWeight, colour(F::subtle));
    // Painted last, so the ring lies over the fill and border and follows the same corners.
    kit::paintFocusRing(painter, this, QRectF(rect()), cornerRadius());
}

}  // namespace tolvex
