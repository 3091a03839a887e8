/*
 * Draws a row of bars from the newest input levels and offers the latest one to screen readers.
 * setLevels() replaces the levels and the live flag together and asks for a repaint; paintEvent
 * turns them into heights through heights(), and the reader's value comes from latestOf().
 */
#include "InterpreterKit/InterpreterLevelBars.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

InterpreterLevelBars::InterpreterLevelBars(std::vector<float> levels, bool live, QWidget* parent)
    : QWidget(parent), levels_(std::move(levels)), live_(live) {
    // The bars are read on demand: a meter that moves many times a second is not announced at each move.
    kit::readAs(staticMetaObject,
                {.role = QAccessible::ProgressBar, .value = [](const QWidget& bars) {
                     return kit::ValueRange{0, 100, 100 * static_cast<const InterpreterLevelBars&>(bars).latest(), 0};
                 }});
    kit::followTheme(this);
}

double InterpreterLevelBars::latestOf(std::span<const float> levels, bool live) {
    // NaN is caught here because std::clamp would let it through. A last level of 1.3 reads as 1.
    if (!live || levels.empty() || std::isnan(levels.back())) return 0;
    return std::clamp(static_cast<double>(levels.back()), 0.0, 1.0);
}

void InterpreterLevelBars::setLevels(std::vector<float> levels, bool live) {
    levels_ = std::move(levels);
    live_ = live;
    update();
}

std::array<double, InterpreterLevelBars::count> InterpreterLevelBars::heights(const std::vector<float>& levels,
                                                                              bool live) {
    std::array<double, count> heights;
    heights.fill(4);
    if (!live) return heights;
    // Only the newest levels fit: with 12 levels first is 3, so levels 3 to 11 fill bars 0 to 8.
    // With 4 levels the leftmost four bars are set and the others stay at 4. A level of 0.5 gives
    // 4 + 14 × 0.5 = 11.
    const std::size_t first = levels.size() > count ? levels.size() - count : 0;
    for (std::size_t i = first; i < levels.size(); ++i)
        heights[i - first] = 4 + 14 * std::clamp(static_cast<double>(levels[i]), 0.0, 1.0);
    return heights;
}

void InterpreterLevelBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = kit::resolve(live_ ? A::accent : A::subtle, this);
    const auto bars = heights(levels_, live_);
    for (int i = 0; i < count; ++i) {
        // Each bar is 3 wide with a gap of 2, hence the step of 5; y grows downwards, so the
        // subtraction stands the bars on the bottom edge.
        const QRectF bar(i * 5, height() - bars[i], 3, bars[i]);
        kit::fillRounded(painter, bar, 2, colour);
    }
}

}  // namespace tolvex
