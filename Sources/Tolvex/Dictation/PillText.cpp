#include "Dictation/PillText.hpp"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"

namespace tolvex {

PillText::PillText(std::string text, double size, DynColor colour, int maxLines, QWidget* parent)
    : QWidget(parent), colour_(colour), maxLines_(std::max(1, maxLines)) {
    setFont(kit::font(size));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setText(std::move(text));
    kit::followTheme(this);
}

void PillText::setText(std::string text) {
    if (text == text_ && !shown_.isNull()) return;
    text_ = std::move(text);
    shown_ = QString::fromStdString(text_);
    // One line: line breaks would only hide the newest words.
    if (maxLines_ == 1) shown_.replace(QChar('\n'), QChar(' '));
    // Painted text is invisible to screen readers unless it is the widget's name.
    setAccessibleName(shown_);
    updateGeometry();
    update();
}

void PillText::setColour(DynColor colour) {
    colour_ = colour;
    update();
}

QStringList PillText::lines() const {
    const QFontMetrics metrics(font());
    if (maxLines_ == 1) return {metrics.elidedText(shown_, Qt::ElideLeft, width())};
    QTextLayout layout(shown_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        if (lines.size() == maxLines_ - 1) {
            // The last line takes the rest of the text, cut at its end.
            lines.append(metrics.elidedText(shown_.mid(line.textStart()).simplified(), Qt::ElideRight, width()));
            break;
        }
        lines.append(shown_.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize PillText::sizeHint() const {
    // Whole pixels up: a line as wide as its rounded advance may still elide.
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(shown_))) + 1, int(std::ceil(metrics.height())) * maxLines_};
}

QSize PillText::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("…")), metrics.height()};
}

void PillText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kit::resolve(colour_, this));
    const QStringList shown = lines();
    const int lineHeight = fontMetrics().height();
    int y = (height() - lineHeight * int(shown.size())) / 2;
    for (const QString& line : shown) {
        painter.drawText(QRect(0, y, width(), lineHeight), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += lineHeight;
    }
}

}  // namespace tolvex
