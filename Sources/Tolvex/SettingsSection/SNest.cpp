/*
 * Draws a one-line text link with a chevron as a plain button. The constructor composes the label
 * once, and labelSize and paintLabel both use that string with the widget's font, so the size
 * reported fits what is painted.
 */
#include "SettingsSection/SNest.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"

namespace tolvex {

namespace {

constexpr double nestTextSize = 13;

}  // namespace

SNest::SNest(std::string text, bool accent, std::function<void()> action, QWidget* parent)
    : SPlainButton(parent),
      label_(QString::fromStdString(text.empty() ? "\u203A" : text + " \u203A")),
      accent_(accent),
      action_(std::move(action)) {
    setFont(kit::font(nestTextSize));
    // The spoken name leaves the chevron out: "Voices" is shown as "Voices ›" and read as
    // "Voices".
    setAccessibleName(QString::fromStdString(text));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Without an action a click does nothing.
        if (action_) action_();
    });
}

QSizeF SNest::labelSize() const {
    const QFontMetricsF metrics(font());
    return {metrics.horizontalAdvance(label_), metrics.height()};
}

void SNest::paintLabel(QPainter& painter, const QRectF& frame) const {
    painter.setFont(font());
    painter.setPen(kit::resolve(accent_ ? A::accent : A::muted, this));
    painter.drawText(frame, int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine), label_);
}

}  // namespace tolvex
