#pragma once

#include <QWidget>

#include "State/SettingsSection.hpp"

namespace tolvex {

class AppState;

// The settings section shown inside the main window. Stand-in until the section's views come: its title and
// subtitle, and the row back to work, which closes the section.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    SettingsPage(AppState& state, SettingsSection section, QWidget* parent = nullptr);
};

}  // namespace tolvex
