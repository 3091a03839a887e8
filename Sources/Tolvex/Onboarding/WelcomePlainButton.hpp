#pragma once

#include <QAbstractButton>

#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// A button that is only its text: no ground, no border.
class WelcomePlainButton : public QAbstractButton {
public:
    WelcomePlainButton(const std::string& text, double points, DynColor colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DynColor colour_;
};

}  // namespace tolvex
