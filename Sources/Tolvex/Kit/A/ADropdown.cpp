/*
 * Holds the parts of the two pickers that don't depend on the value type: drawing, click handling
 * and naming. A click calls the virtual open, which the templates implement, and after a pick they
 * call refresh to take up the new title. The bases can't call refresh in their own constructors,
 * because title is still pure virtual there; each template does so once its options are in place.
 */
#include "Kit/A/ADropdown.hpp"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace m = kit::metrics;

namespace {

// Part of both the measured and the drawn text; if only one of them had it, the title would no
// longer fit its width.
const std::string triangle = " \u25BE";

QFont dropdownFont() { return kit::font(m::aDropdownFontSize, kit::FontWeight::medium); }

}  // namespace

ADropdownBase::ADropdownBase(std::string accessibility, QWidget* parent)
    : QAbstractButton(parent), anchor_(this), accessibility_(std::move(accessibility)) {
    // The width is fixed at sizeHint, which counts on the title fitting, as paintEvent doesn't
    // elide it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
    connect(this, &QAbstractButton::clicked, this, [this] { open(); });
}

void ADropdownBase::refresh() {
    const auto shown = title();
    uiAnchor(this, "select:" + shown);
    // With the accessibility text "Sort" and the title "Name" the spoken name is "Sort: Name";
    // without that text it is just "Name".
    setAccessibleName(QString::fromStdString(accessibility_.empty() ? shown : accessibility_ + ": " + shown));
    updateGeometry();
    update();
}

QSize ADropdownBase::sizeHint() const {
    const QFontMetricsF metrics(dropdownFont());
    const auto text = QString::fromStdString(title() + triangle);
    return {int(std::ceil(metrics.horizontalAdvance(text) + 2 * m::aDropdownPadding)), int(m::aDropdownHeight)};
}

bool ADropdownBase::hitButton(const QPoint& position) const {
    return kit::roundedPath(QRectF(rect()), m::aDropdownRadius).contains(QPointF(position));
}

void ADropdownBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : m::aChoiceDisabledOpacity);
    const QRectF area(rect());
    kit::fillRounded(painter, area, m::aDropdownRadius, kit::resolve(A::soft, this));
    painter.setFont(dropdownFont());
    painter.setPen(kit::resolve(A::fg, this));
    painter.drawText(area.adjusted(m::aDropdownPadding, 0, -m::aDropdownPadding, 0),
                     Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(title() + triangle));
    kit::paintFocusRing(painter, this, area, m::aDropdownRadius);
}

// Starts the chip with an empty label; the first refresh fills it in.
AChipMenuBase::AChipMenuBase(AButtonStyle::Size size, bool selected, std::optional<std::string> icon,
                             std::string anchorName, QWidget* parent)
    : AChip({}, size, selected, false, parent),
      anchor_(this),
      icon_(std::move(icon)),
      anchorName_(std::move(anchorName)) {
    kit::readAs(staticMetaObject, {.role = QAccessible::ButtonMenu,
                                   .state = [](const QWidget&, QAccessible::State& state) { state.hasPopup = true; }});
    connect(this, &QAbstractButton::clicked, this, [this] { open(); });
}

void AChipMenuBase::refresh() {
    const auto shown = title();
    // Has to come before the spoken name is set below: setLabel makes the label's title, triangle
    // included, the accessible name, and the last line replaces it.
    setLabel({icon_.value_or(""), shown + triangle});
    // Uses the chosen option and not the shown text: with the fixed label "Sort" and the option
    // "Name" chosen, the anchor is "select:Name".
    uiAnchor(this, anchorName_.empty() ? "select:" + currentTitle() : anchorName_);
    setAccessibleName(QString::fromStdString(accessibility_.empty() ? shown : accessibility_ + ": " + shown));
}

void AChipMenuBase::setAccessibility(std::string text) {
    accessibility_ = std::move(text);
    refresh();
}

bool AChipMenuBase::event(QEvent* event) {
    // A disabled widget drops its mouse events; the chip menu still opens on a click of its own.
    if (!isEnabled() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && hitButton(mouse->position().toPoint())) open();
        // Any release on the disabled chip ends here, also one from another button or outside the
        // capsule, so it isn't passed on to the parent.
        return true;
    }
    return AChip::event(event);
}

}  // namespace tolvex
