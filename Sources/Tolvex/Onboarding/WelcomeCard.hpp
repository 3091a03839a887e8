#pragma once

#include <QAbstractButton>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// A rounded card in `fill`, with a border of `border` inside its edge while selected; clickable when the caller
// connects to it, and then announced as a checkable button.
class WelcomeCard : public QAbstractButton {
public:
    WelcomeCard(DynColor fill, double radius, QWidget* parent = nullptr);

    void select(bool selected, DynColor selectedFill);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Wrapped texts inside make the card as tall as its width needs.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override {}

private:
    DynColor fill_;
    double radius_;
    bool selected_ = false;
};

}  // namespace tolvex
