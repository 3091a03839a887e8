#pragma once

#include <QAbstractButton>

#include <string>

namespace tolvex {

// The look of the interpreter's Stop button: the label in 14-point semibold, dark red on a capsule of the danger
// colour, 18 points of padding at the sides, 36 high; drawn at 0.5 disabled and 0.85 pressed.
struct StopButtonStyle {
    static constexpr int height = 36;
    static double opacity(bool enabled, bool pressed);
};

// A button in that style, its label an optional icon (14 points, 8 before the title) and the title; the capsule is its
// hit shape.
class StopButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double iconSize = 14;
    static constexpr double iconSpacing = 8;

    explicit StopButton(std::string title, std::string icon = {}, QWidget* parent = nullptr);

    const std::string& iconName() const { return icon_; }

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    double labelWidth() const;

    std::string icon_;
};

}  // namespace tolvex
