#include "Kit/A/APill.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace m = kit::metrics;

namespace {

constexpr int pillTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int pillWrappedFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

APill::APill(Kind kind, std::string text, QWidget* parent) : QWidget(parent), kind_(kind), text_(std::move(text)) {
    kit::readAs(staticMetaObject, {.role = QAccessible::StaticText});
    setAccessibleName(QString::fromStdString(text_));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::followTheme(this);
}

DynColor APill::foreground(Kind kind) {
    switch (kind) {
        case Kind::ok:
            return A::accent;
        case Kind::warn:
            return A::warn;
        case Kind::bad:
        case Kind::live:
            return A::dangerText;
        case Kind::neu:
            return A::muted;
    }
    return A::muted;
}

DynColor APill::background(Kind kind) {
    switch (kind) {
        case Kind::ok:
            return A::okBg;
        case Kind::warn:
            return A::warnBg;
        case Kind::bad:
        case Kind::live:
            return A::badBg;
        case Kind::neu:
            return A::soft;
    }
    return A::soft;
}

void APill::setWrapping(bool wraps) {
    wraps_ = wraps;
    QSizePolicy policy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                       wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    updateGeometry();
}

QFont APill::textFont() const { return kit::font(m::pillFontSize, kit::FontWeight::medium); }

double APill::textStart() { return m::pillPadding + m::pillDot + m::pillGap; }

QSize APill::sizeHint() const {
    const double text = QFontMetricsF(textFont()).horizontalAdvance(QString::fromStdString(text_));
    return {int(std::ceil(textStart() + m::pillPadding + text)), int(m::pillHeight)};
}

// A wrapping pill can narrow down to its longest word.
QSize APill::minimumSizeHint() const {
    if (!wraps_) return sizeHint();
    const QFontMetricsF metrics(textFont());
    double widest = 0;
    for (const QString& word : QString::fromStdString(text_).split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return {int(std::ceil(textStart() + m::pillPadding + widest)), int(m::pillHeight)};
}

double APill::wrappedHeight(double textWidth) const {
    return QFontMetricsF(textFont())
        .boundingRect(QRectF(0, 0, std::max(1.0, textWidth), 1e6), pillWrappedFlags, QString::fromStdString(text_))
        .height();
}

int APill::heightForWidth(int width) const {
    if (!wraps_ || width >= sizeHint().width()) return int(m::pillHeight);
    const double lineInset = m::pillHeight - QFontMetricsF(textFont()).height();
    return int(std::ceil(std::max(m::pillHeight, wrappedHeight(width - textStart() - m::pillPadding) + lineInset)));
}

void APill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // More lines keep the one-line pill's corners rather than turning into a lozenge.
    const bool oneLine = height() <= m::pillHeight;
    kit::fillRounded(painter, QRectF(rect()), oneLine ? m::capsule : m::pillHeight / 2,
                     kit::resolve(background(kind_), this));
    const QColor colour = kit::resolve(foreground(kind_), this);
    const double dotTop = ((oneLine ? height() : m::pillHeight) - m::pillDot) / 2;
    const QRectF dot(m::pillPadding, dotTop, m::pillDot, m::pillDot);
    kit::fillRounded(painter, dot, m::capsule, colour);
    painter.setFont(textFont());
    painter.setPen(colour);
    const double x = textStart();
    const QString text = QString::fromStdString(text_);
    if (oneLine) {
        painter.drawText(QRectF(x, 0, width() - x, height()), pillTextFlags, text);
        return;
    }
    const double top = (m::pillHeight - QFontMetricsF(textFont()).height()) / 2;
    painter.drawText(QRectF(x, top, width() - x - m::pillPadding, height() - top), pillWrappedFlags, text);
}

}  // namespace tolvex
