/*
 * Builds and paints the small blocks that pages are put together from. The containers take widgets
 * from the caller, hand them to a layout that makes them children, and paint only the ground
 * beneath them; the other blocks draw their whole content themselves. Colours are resolved inside
 * each paintEvent against the widget being painted, so a repaint is enough to take up a changed
 * theme. Text constructors go through boxText and then delegate to the constructor that takes a
 * content widget.
 */
#include "Kit/A/AContainers.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Kit/A/AIcon.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Kit/Text/KitText.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {

namespace m = kit::metrics;

namespace {

// The tracking is absolute, so it adds the same distance after each letter and counts in the
// advance that ACap::sizeHint measures.
QFont capFont() {
    QFont font = kit::font(m::capFontSize, kit::FontWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m::capTracking);
    return font;
}

// The running text of strips and hints.
KitText* boxText(const std::string& text, DynColor colour) {
    // Created without a parent: the layout of the strip or hint that receives it takes it over,
    // and a caller of AStrip::text has to place it likewise.
    auto* view = new KitText;
    view->setTextFont(kit::font(m::boxFontSize));
    view->setLineSpacing(m::boxLineSpacing);
    view->setPlainText(text, colour);
    return view;
}

// A 1-point line in A.line across the card.
class Divider : public QWidget {
public:
    Divider() {
        setFixedHeight(int(m::groupDivider));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kit::resolve(A::line, this)); }
};

}  // namespace

// Keeps two copies of the caption: text_ as the caller wrote it, and shown_ in upper case for
// measuring and drawing.
ACap::ACap(std::string text, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), shown_(QString::fromStdString(text::uppercased(text_))) {
    // The font is set on the widget because sizeHint, the eliding and the painter all take it from
    // there; setting it only while painting would make the measured width wrong.
    setFont(capFont());
    kit::readAs(staticMetaObject, {.role = QAccessible::StaticText});
    // A reader gets the caller's spelling, not the upper-case copy.
    setAccessibleName(QString::fromStdString(text_));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    kit::followTheme(this);
}

void ACap::setText(std::string text) {
    text_ = std::move(text);
    // Derived from the text_ assigned just above, so the order matters; the two must change
    // together.
    shown_ = QString::fromStdString(text::uppercased(text_));
    setAccessibleName(QString::fromStdString(text_));
    updateGeometry();
    update();
}

QSize ACap::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(shown_))), int(std::ceil(metrics.height()))};
}

void ACap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kit::resolve(A::subtle, this));
    // Elided against the current width, which may be smaller than sizeHint asked for, since the
    // Preferred policy lets the caption shrink.
    const QString text = fontMetrics().elidedText(shown_, Qt::ElideRight, width());
    painter.drawText(rect(), textFlags(*this, Qt::AlignLeading | Qt::AlignVCenter, text) | Qt::TextSingleLine, text);
}

AGroup::AGroup(QWidget* parent) : QWidget(parent), stack_(new QVBoxLayout(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    kit::followTheme(this);
}

// Puts the divider in before the row, and only when a row is already there, so n rows have n - 1
// dividers: three rows give two. The layout makes both of them children of the card; the two
// vectors only refer to them.
void AGroup::addRow(QWidget* row) {
    if (!rows_.empty()) {
        auto* divider = new Divider;
        dividers_.push_back(divider);
        stack_->addWidget(divider);
    }
    rows_.push_back(row);
    stack_->addWidget(row);
}

// The mask is a fixed region in the card's own coordinates, so it has to be rebuilt for each new
// size; a stale one would cut off rows after the card grows.
void AGroup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rows paint themselves: the mask keeps them inside the card's rounded corners.
    setMask(QRegion(kit::roundedPath(QRectF(rect()), m::cardRadius).toFillPolygon().toPolygon()));
}

void AGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::fillRounded(painter, QRectF(rect()), m::cardRadius, kit::resolve(A::surface, this));
}

// The layout is installed on the strip, so adding the icon and the content makes both its
// children, deleted along with it.
AStrip::AStrip(Kind kind, std::string icon, QWidget* content, QWidget* parent) : QWidget(parent), kind_(kind) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(m::stripPaddingLeading), int(m::stripPaddingY), int(m::stripPaddingTrailing),
                            int(m::stripPaddingY));
    row->setSpacing(int(m::stripGap));
    auto* mark = new AIcon(std::move(icon), m::stripIconSize, m::stripIconWeight);
    kit::setForeground(mark, iconColour(kind_));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    // The content alone has a stretch factor, so it takes the width left over by the icon.
    row->addWidget(content, 1, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    kit::followTheme(this);
}

AStrip::AStrip(Kind kind, std::string icon, const std::string& text, QWidget* parent)
    : AStrip(kind, std::move(icon), boxText(text, A::fg), parent) {}

QWidget* AStrip::text(const std::string& text) { return boxText(text, A::fg); }

DynColor AStrip::iconColour(Kind kind) {
    switch (kind) {
        case Kind::warn:
            return A::warn;
        case Kind::bad:
            return A::dangerText;
        case Kind::info:
            return A::markText;
        case Kind::neu:
            return A::muted;
    }
    // Reached only by a value outside the four kinds, which then looks like neu; stripColour falls
    // back in the same way.
    return A::muted;
}

DynColor AStrip::stripColour(Kind kind) {
    switch (kind) {
        case Kind::warn:
            return A::warnStrip;
        case Kind::bad:
            return A::badStrip;
        case Kind::info:
            return A::hint;
        case Kind::neu:
            return A::soft;
    }
    return A::soft;
}

void AStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::fillRounded(painter, QRectF(rect()), m::cardRadius, kit::resolve(stripColour(kind_), this));
}

AHint::AHint(QWidget* content, QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(int(m::hintPaddingX), int(m::hintPaddingY), int(m::hintPaddingX), int(m::hintPaddingY));
    box->addWidget(content);
    kit::setForeground(this, A::markText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    kit::followTheme(this);
}

AHint::AHint(const std::string& text, QWidget* parent) : AHint(boxText(text, A::markText), parent) {}

void AHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::fillRounded(painter, QRectF(rect()), m::cardRadius, kit::resolve(A::hint, this));
}

ABar::ABar(std::vector<Part> parts, double height, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), height_(height) {
    // A reader hears the bar as progress: the share of the whole width its parts fill, in percent.
    kit::readAs(staticMetaObject, {.role = QAccessible::ProgressBar, .value = [](const QWidget& widget) {
                                       // The sum is capped as well as each share: 0.5 and 0.7 add
                                       // up to 1.2 and read as 100, while a share of -0.2 counts
                                       // as 0 instead of lowering the total. This agrees with what
                                       // paintEvent shows.
                                       double filled = 0;
                                       for (const auto& part : static_cast<const ABar&>(widget).parts_)
                                           filled += std::clamp(part.share, 0.0, 1.0);
                                       return kit::ValueRange{0, 100, 100 * std::min(filled, 1.0), 0};
                                   }});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Rounded to the nearest whole point, as in sizeHint: a height of 5.5 becomes 6.
    setFixedHeight(int(std::lround(height_)));
    kit::followTheme(this);
}

void ABar::setParts(std::vector<Part> parts) {
    // A repaint is enough, as the bar's size doesn't depend on its parts.
    parts_ = std::move(parts);
    update();
}

QSize ABar::sizeHint() const { return {100, int(std::lround(height_))}; }

void ABar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    mirrorInRightToLeft(painter, *this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    // The clip gives the plain rectangles filled below the capsule's shape, and cuts off parts
    // that run past the end when the shares add up to more than 1.
    painter.setClipPath(kit::roundedPath(area, m::capsule));
    painter.fillRect(area, kit::resolve(A::soft2, this));
    // Each part starts where the one before it ended. In a bar 200 wide, shares of 0.25 and 0.5
    // fill 0 to 50 and 50 to 150, and the last 50 keep the ground colour. Widths stay fractional,
    // so rounding errors don't add up along the bar.
    double x = area.left();
    for (const auto& part : parts_) {
        const double width = area.width() * std::clamp(part.share, 0.0, 1.0);
        painter.fillRect(QRectF(x, area.top(), width, area.height()), kit::resolve(part.color, this));
        x += width;
    }
}

ALiveDot::ALiveDot(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::followTheme(this);
}

QSize ALiveDot::sizeHint() const {
    // Rounded up so the whole dot fits: a size of 7.5 asks for a side of 8.
    const int side = int(std::ceil(size_));
    return {side, side};
}

void ALiveDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Uses the exact size, centred in whatever room the widget has: 7.5 in a side of 8 leaves 0.25
    // around it.
    const QRectF dot((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    kit::fillRounded(painter, dot, m::capsule, kit::resolve(A::danger, this));
}

}  // namespace tolvex
