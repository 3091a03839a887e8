/*
 * Turns levels into bar heights and paints them as rounded bars. New levels enter through
 * setLevels, which changes shown_ at once or step by step through a glide; the bar rectangles and
 * the size hint are both worked out from shown_, so they agree on the number of bars.
 */
#include "Dictation/LevelBars.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Kit/Style/Look.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

LevelBars::LevelBars(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::followTheme(this);
}

// Level 0.5 gives 13; 0.1 gives 2.6, which is raised to 4; 1.5 is cut to 26.
double LevelBars::barHeight(float level) { return std::max(minBar, std::min(rowHeight, double(level) * rowHeight)); }

void LevelBars::setLevels(const std::vector<float>& levels) {
    const auto first = levels.size() > shownCount ? levels.end() - shownCount : levels.begin();
    std::vector<double> target;
    for (auto level = first; level != levels.end(); ++level) target.push_back(barHeight(*level));
    // The old glide must end first: its callback indexes its own target by the size of shown_,
    // which may change below.
    if (glide_) glide_->stop();
    if (target.size() != shown_.size()) {
        shown_ = target;
        updateGeometry();
        update();
        return;
    }
    // Starts from a copy, because the callback overwrites shown_ at each step.
    glide_ = kit::animate(this, 0, 1, kit::EaseOut{0.08}, [this, from = shown_, target](double progress) {
        for (std::size_t i = 0; i < shown_.size(); ++i) shown_[i] = from[i] + (target[i] - from[i]) * progress;
        update();
    });
}

std::vector<QRectF> LevelBars::bars() const {
    std::vector<QRectF> bars;
    const double middle = height() / 2.0;
    for (std::size_t i = 0; i < shown_.size(); ++i)
        bars.emplace_back(double(i) * (barWidth + gap), middle - shown_[i] / 2, barWidth, shown_[i]);
    return bars;
}

QSize LevelBars::sizeHint() const {
    const double count = double(shown_.size());
    return {int(std::lround(std::max(0.0, count * barWidth + (count - 1) * gap))), int(rowHeight)};
}

void LevelBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = kit::resolve(SkinColors::current().fg, this);
    for (const QRectF& bar : bars()) kit::fillRounded(painter, bar, 100, colour);
}

}  // namespace tolvex
