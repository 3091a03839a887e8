#pragma once

#include <QWidget>

namespace tolvex {

// A round mark of the steps bar: a check for a step done, else the step's number.
class WelcomeStepDot : public QWidget {
public:
    WelcomeStepDot(int number, bool done, bool current);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int number_;
    bool done_;
    bool current_;
};

}  // namespace tolvex
