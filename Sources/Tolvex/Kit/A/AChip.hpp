#pragma once

#include <QAbstractButton>

#include "Kit/A/AButton.hpp"
#include "Kit/A/CapsuleLabel.hpp"

namespace tolvex {

// A capsule chip around a label: soft, or sel when selected, or clear when ghost (ghost wins); selected labels are
// semibold, ghost ones muted. It has no pressed or disabled look; a click on the capsule reports `clicked`.
class AChip : public QAbstractButton {
    Q_OBJECT

public:
    AChip(CapsuleLabel label, AButtonStyle::Size size, bool selected, bool ghost, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setLabel(CapsuleLabel label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QFont labelFont() const;

    CapsuleLabel label_;
    AButtonStyle::Size size_;
    bool selected_;
    bool ghost_;
};

}  // namespace tolvex
