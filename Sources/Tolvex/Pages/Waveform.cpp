/*
 * Draws a row of bars from the seed and colours them by progress; a press is reported through
 * seek. The press does not move progress_ itself: the owner answers with setProgress(), which
 * repaints.
 */
#include "Pages/Waveform.hpp"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

constexpr double barWidth = 3;
constexpr double barPitch = 6;  // a bar and its gap
constexpr int fewestBars = 10;

}  // namespace

Waveform::Waveform(QWidget* parent) : QWidget(parent) {
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    kit::followTheme(this);
}

void Waveform::setSeed(std::string seed) {
    if (seed == seed_) return;
    seed_ = std::move(seed);
    update();
}

void Waveform::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

// A width of 100 holds 16 whole pitches and gives 16 bars; a width of 30 would hold 5 and gives
// 10.
int Waveform::barCount(double width) { return std::max(fewestBars, static_cast<int>(std::floor(width / barPitch))); }

double Waveform::height(const std::string& seed, int bar) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : seed + std::to_string(bar)) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    // The remainder runs from 0 to 74; 30, for example, gives 0.55 of the height.
    return static_cast<double>(hash % 75) / 100 + 0.25;
}

void Waveform::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qualified because the static height(seed, bar) hides the widget's own height().
    const double h = QWidget::height();
    const int count = barCount(width());
    const QColor played = kit::resolve(A::mark, this);
    const QColor unplayed = kit::resolve(A::muted.opacity(0.45), this);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    for (int bar = 0; bar < count; ++bar) {
        const double barHeight = height(seed_, bar) * h;
        // From right to left, bar 0 of a strip 120 wide starts at 117 and later bars go leftwards.
        const double x = rightToLeft ? width() - bar * barPitch - barWidth : bar * barPitch;
        kit::fillRounded(painter, QRectF(x, (h - barHeight) / 2, barWidth, barHeight), barWidth / 2,
                         marked(progress_, bar, count) ? played : unplayed);
    }
}

void Waveform::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || width() <= 0) return;
    double x = event->position().x();
    // Mirrored like the bars, so a press lands on the bar seen there.
    if (layoutDirection() == Qt::RightToLeft) x = width() - x;
    if (seek) seek(std::clamp(x / width(), 0.0, 1.0));
}

}  // namespace tolvex
