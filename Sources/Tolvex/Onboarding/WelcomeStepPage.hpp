#pragma once

#include <QWidget>

namespace tolvex {

// One step's page of the welcome window, built from the flow and the app state.
class WelcomeStepPage : public QWidget {
public:
    // Shows the models' statuses again where the page can, and says so; false when only a new page can.
    virtual bool refresh() { return false; }
};

}  // namespace tolvex
