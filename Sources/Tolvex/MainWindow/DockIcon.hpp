#pragma once

class QWidget;

namespace tolvex {

class SettingsStore;

// When the app shows an icon among the running applications. Linux has no Dock: the setting is kept and nothing
// changes. Stand-in.
class DockIcon {
public:
    static void load(const SettingsStore& settings);
    static void updateDock(QWidget* closing);
};

}  // namespace tolvex
