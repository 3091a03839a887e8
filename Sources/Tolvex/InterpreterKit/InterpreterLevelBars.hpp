#pragma once

#include <QWidget>

#include <array>
#include <span>
#include <vector>

namespace tolvex {

// The live screen's nine-bar input meter (the dictation pill has its own LevelBars) for the last nine levels,
// bottom-aligned in 18 points, 2 apart: while live each bar is 4 + 14 × its level (0 ... 1) in the accent, 4 without a
// level; otherwise every bar is 4 high in subtle. A screen reader reads it as a progress bar of 0 ... 100 holding the
// latest level; the caller names it.
class InterpreterLevelBars : public QWidget {
    Q_OBJECT

public:
    static constexpr int count = 9;

    InterpreterLevelBars(std::vector<float> levels, bool live, QWidget* parent = nullptr);

    void setLevels(std::vector<float> levels, bool live);
    // The bars' heights, left to right.
    static std::array<double, count> heights(const std::vector<float>& levels, bool live);
    // The latest level in 0 ... 1, as a reader hears it: 0 while not live or without a level.
    double latest() const { return latestOf(levels_, live_); }
    // The same of any meter's levels, oldest first.
    static double latestOf(std::span<const float> levels, bool live);

    QSize sizeHint() const override { return {count * 3 + (count - 1) * 2, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<float> levels_;
    bool live_;
};

}  // namespace tolvex
