#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstddef>
#include <vector>

namespace tolvex {

// The level bars: one 3-pixel capsule per level, 3 apart, each max(4, min(26, level × 26)) high and centred in a
// row 26 high. A change of levels glides over 0.08 s.
class LevelBars : public QWidget {
    Q_OBJECT

public:
    static constexpr std::size_t shownCount = 14;  // the newest levels
    static constexpr double barWidth = 3;
    static constexpr double gap = 3;
    static constexpr double rowHeight = 26;
    static constexpr double minBar = 4;

    explicit LevelBars(QWidget* parent = nullptr);

    // Keeps the last `shownCount` levels.
    void setLevels(const std::vector<float>& levels);
    // The bars as painted now, in the widget's coordinates.
    std::vector<QRectF> bars() const;
    static double barHeight(float level);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> shown_;  // the heights painted now
    QPointer<QVariantAnimation> glide_;
};

}  // namespace tolvex
