#include "Kit/A/AKeys.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace m = kit::metrics;

AKeys::AKeys(std::vector<std::string> keys, bool onAccent, double size, QWidget* parent)
    : QWidget(parent), onAccent_(onAccent), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setKeys(std::move(keys));
    kit::followTheme(this);
}

void AKeys::setKeys(std::vector<std::string> keys) {
    keys_ = std::move(keys);
    setAccessibleName(QString::fromStdString(text::joined(keys_, " ")));
    updateGeometry();
    update();
}

QFont AKeys::capFont() const { return kit::font(size_, kit::FontWeight::medium); }

std::vector<QRectF> AKeys::caps() const {
    const QFontMetricsF metrics(capFont());
    std::vector<QRectF> caps;
    const double top = (height() - m::keyCapHeight) / 2;
    double x = 0;
    for (const auto& key : keys_) {
        const double text = metrics.horizontalAdvance(QString::fromStdString(key));
        const double width = std::max(m::keyCapMinWidth, std::ceil(text + 2 * m::keyCapPadding));
        caps.emplace_back(x, top, width, m::keyCapHeight);
        x += width + m::keyCapGap;
    }
    return caps;
}

QSize AKeys::sizeHint() const {
    const auto all = caps();
    if (all.empty()) return {0, 0};
    return {int(std::ceil(all.back().right())), int(m::keyCapHeight)};
}

void AKeys::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(capFont());
    const auto all = caps();
    for (std::size_t i = 0; i < all.size(); ++i) {
        kit::fillRounded(painter, all[i], m::keyCapRadius, kit::resolve(onAccent_ ? A::keyOnAccent : A::keyBg, this));
        if (onAccent_)
            kit::strokeRounded(painter, all[i], m::keyCapRadius, kit::resolve(A::keyOnAccentRing, this), m::keyCapRing);
        painter.setPen(kit::resolve(onAccent_ ? A::onAccent : A::fg, this));
        painter.drawText(all[i], Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(keys_[i]));
    }
}

}  // namespace tolvex
