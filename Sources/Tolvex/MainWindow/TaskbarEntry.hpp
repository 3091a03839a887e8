#pragma once

class QWidget;

namespace tolvex {

class SettingsStore;

// When the app shows an icon among the running applications. The taskbar lists the app's windows itself: the
// setting is kept and nothing changes. Stand-in.
class TaskbarEntry {
public:
    static void load(const SettingsStore& settings);
    static void updateTaskbar(QWidget* closing);
};

}  // namespace tolvex
