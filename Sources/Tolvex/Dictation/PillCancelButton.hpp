#pragma once

#include <QAbstractButton>

namespace tolvex {

// The round 36-pixel cancel button: a "close" icon on soft2; only the circle takes clicks.
class PillCancelButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double side = 36;

    explicit PillCancelButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolvex
