#pragma once

#include <QWidget>

class QAbstractButton;

namespace tolvex {

class Localizer;
class WelcomeFlow;

// The footer below the steps: the step's note, Skip on the models step, Back after the first step, and the main
// button (Continue, or Open app on the last step), enabled on the first step once a mode is chosen.
class WelcomeFooter : public QWidget {
public:
    WelcomeFooter(WelcomeFlow& flow, const Localizer& t);

    QAbstractButton* mainButton() const { return main_; }

private:
    QAbstractButton* main_ = nullptr;
};

}  // namespace tolvex
