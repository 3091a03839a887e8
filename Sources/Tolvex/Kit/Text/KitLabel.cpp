#include "Kit/Text/KitLabel.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <climits>
#include <cmath>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Localization/TextDirection.hpp"

namespace tolvex {

KitLabel::KitLabel(std::string text, QWidget* parent) : QWidget(parent) {
    kit::readAs(staticMetaObject,
                {.role = QAccessible::StaticText,
                 .name = [](const QWidget& label) { return static_cast<const KitLabel&>(label).shown_; },
                 .heading = [](const QWidget& label) { return static_cast<const KitLabel&>(label).heading_; }});
    setFont(kit::font(13));
    setText(std::move(text));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    kit::followTheme(this);
}

void KitLabel::setText(std::string text) {
    text_ = std::move(text);
    shown_ = QString::fromStdString(text_);
    rightToLeft_ = TextDirection::isRightToLeft(text_);
    elidedWidth_ = -1;
    wholeWidth_.reset();
    updateGeometry();
    update();
    kit::announceName(this);
}

void KitLabel::setColour(std::optional<DynColor> colour) {
    colour_ = colour;
    update();
}

void KitLabel::setWrapping(bool wrapping) {
    wrapping_ = wrapping;
    auto policy = sizePolicy();
    policy.setHeightForWidth(wrapping);
    // A fixed height would be one line's: a layout may then give it no more than that and cut the lines off.
    policy.setVerticalPolicy(wrapping ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void KitLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void KitLabel::setHeading(bool heading) { heading_ = heading; }

// The text reads in its own direction; which edge it keeps to follows the window.
int KitLabel::flags() const {
    return textFlags(*this, alignment_, rightToLeft_) | (wrapping_ ? Qt::TextWordWrap : Qt::TextSingleLine);
}

// A text's width in whole pixels, rounded up: a width rounded down would elide the last letter.
int KitLabel::widthOf(const QString& text) const {
    return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
}

QSize KitLabel::sizeHint() const {
    if (!wholeWidth_) wholeWidth_ = widthOf(shown_);
    return {*wholeWidth_, fontMetrics().height()};
}

QSize KitLabel::minimumSizeHint() const {
    if (wrapping_) return {0, fontMetrics().height()};
    // One line elides: it may shrink to the ellipsis.
    return {widthOf(QStringLiteral("…")), fontMetrics().height()};
}

int KitLabel::heightForWidth(int width) const {
    return fontMetrics().boundingRect(QRect(0, 0, width, INT_MAX), flags(), shown_).height();
}

bool KitLabel::isElided() const {
    return !wrapping_ && fontMetrics().elidedText(shown_, Qt::ElideRight, width()) != shown_;
}

void KitLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kit::resolve(colour_.value_or(kit::foregroundOf(this)), this));
    if (!wrapping_ && elidedWidth_ != width()) {
        elided_ = sizeHint().width() <= width() ? shown_ : fontMetrics().elidedText(shown_, Qt::ElideRight, width());
        elidedWidth_ = width();
        ++elisions_;
    }
    painter.drawText(rect(), flags(), wrapping_ ? shown_ : elided_);
}

void KitLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        elidedWidth_ = -1;
        wholeWidth_.reset();
    }
    QWidget::changeEvent(event);
}

}  // namespace tolvex
