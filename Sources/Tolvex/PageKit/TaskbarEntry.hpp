#pragma once

#include <vector>

class QWidget;

namespace tolvex {

class SettingsStore;

// When the app shows an icon among the running applications. The taskbar lists the app's windows itself: the
// setting and the rule are kept, and the policy they choose changes nothing on screen.
class TaskbarEntry {
public:
    // "windows": while a titled window is open (on screen or minimised); "always"; "screen": while one is on screen.
    enum class Mode { windows, always, screen };
    // regular: an entry among the running applications; accessory: the tray icon alone.
    enum class Policy { regular, accessory };

    // windows until loaded.
    static Mode mode;
    // The setting "dockIcon": "screen", "always", anything else windows.
    static void load(const SettingsStore& settings);

    static Policy policy() { return policy_; }
    static void setPolicy(Policy policy) { policy_ = policy; }

    // The policy the rule wants among `windows` once `closing` has gone: regular in mode always, or while another
    // titled window that is not a panel is visible or minimised; accessory otherwise.
    static Policy wanted(Mode mode, const std::vector<QWidget*>& windows, const QWidget* closing);
    // Applies the rule over the app's top-level windows.
    static void updateTaskbar(QWidget* closing);

private:
    static Policy policy_;
};

}  // namespace tolvex
