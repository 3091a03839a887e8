#include "Kit/Text/KitLabel.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Localization/TextDirection.hpp"

namespace tolvex {

namespace {

// `line` laid out as QPainter::drawText lays out one line in `font` with `flags`: its breaks and tabs as spaces, in
// the direction the flags force.
std::shared_ptr<QTextLayout> drawTextLine(QString line, const QFont& font, int flags) {
    for (QChar& each : line)
        if (each == u'\r' || each == u'\n' || each == u'\t') each = u' ';
    auto layout = std::make_shared<QTextLayout>(line, font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(flags & Qt::TextForceRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine laid = layout->createLine();
    if (laid.isValid()) {
        laid.setLineWidth(0x01000000);
        laid.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

// Whether drawText places `line` other than by its advance alone: length variants, or right-to-left text ending in
// spaces, which it moves by their width.
bool drawTextOwnsLine(const QString& line, int flags) {
    return line.contains(u'\x9c') || ((flags & Qt::TextForceRightToLeft) && !line.isEmpty() && line.back().isSpace());
}

}  // namespace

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
    if (!wholeWidth_) wholeWidth_ = wholeWidth();
    return {*wholeWidth_, fontMetrics().height()};
}

// A line painted whole is measured by the layout it is painted from, which is then shaped once for both; one whose
// breaks or tabs the layout shows as spaces is measured as written.
int KitLabel::wholeWidth() const {
    const int lineFlags = flags();
    const bool asLaidOut = !wrapping_ && !drawTextOwnsLine(shown_, lineFlags) &&
                           std::ranges::none_of(shown_, [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\t'; });
    if (asLaidOut) return int(std::ceil(laidOutLine(shown_, lineFlags).lineAt(0).horizontalAdvance()));
    ++shapings_;
    return widthOf(shown_);
}

// `text` as one line laid out for `lineFlags`, kept until another text, the flags or the font asks for another.
const QTextLayout& KitLabel::laidOutLine(const QString& text, int lineFlags) const {
    if (!line_ || lineText_ != text || lineFlags_ != lineFlags) {
        line_ = drawTextLine(text, font(), lineFlags);
        lineText_ = text;
        lineFlags_ = lineFlags;
        ++shapings_;
    }
    return *line_;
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
    if (wrapping_) {
        painter.drawText(rect(), flags(), shown_);
        return;
    }
    if (elidedWidth_ != width()) {
        elided_ = sizeHint().width() <= width() ? shown_ : fontMetrics().elidedText(shown_, Qt::ElideRight, width());
        elidedWidth_ = width();
        ++elisions_;
    }
    paintLine(painter);
}

// The line painted where drawText(rect(), flags(), elided_) paints it, from the kept layout.
void KitLabel::paintLine(QPainter& painter) {
    const int lineFlags = flags();
    if (elided_.isEmpty()) return;
    if (drawTextOwnsLine(elided_, lineFlags)) {
        painter.drawText(rect(), lineFlags, elided_);
        return;
    }
    // A line shown whole at a new width as at the old is painted from the layout it has.
    const QTextLine line = laidOutLine(elided_, lineFlags).lineAt(0);
    const qreal lineHeight = line.ascent() + line.descent();
    qreal y = 0;
    if (lineFlags & Qt::AlignBottom)
        y = height() - lineHeight;
    else if (lineFlags & Qt::AlignVCenter)
        y = (height() - lineHeight) / 2;
    qreal x = 0;
    if (lineFlags & Qt::AlignRight)
        x = width() - line.horizontalAdvance();
    else if (lineFlags & Qt::AlignHCenter)
        x = (width() - line.horizontalAdvance()) / 2;
    line.draw(&painter, QPointF(x, y));
}

void KitLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        elidedWidth_ = -1;
        wholeWidth_.reset();
        line_.reset();
    }
    QWidget::changeEvent(event);
}

}  // namespace tolvex
