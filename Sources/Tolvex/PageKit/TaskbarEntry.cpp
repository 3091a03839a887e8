/*
 * Keeps one mode and one policy for the whole process. `load` sets only the mode, so a new setting
 * reaches the policy at the next `updateTaskbar`, which passes the top-level windows through
 * `wanted` and stores the answer.
 */
#include "PageKit/TaskbarEntry.hpp"

#include <QApplication>
#include <QWidget>

#include "Settings/SettingsStore.hpp"

namespace tolvex {

TaskbarEntry::Mode TaskbarEntry::mode = TaskbarEntry::Mode::windows;
TaskbarEntry::Policy TaskbarEntry::policy_ = TaskbarEntry::Policy::regular;

void TaskbarEntry::load(const SettingsStore& settings) {
    const auto value = settings.text(SettingsKeys::dockIcon);
    mode = value == "screen" ? Mode::screen : value == "always" ? Mode::always : Mode::windows;
}

// Depends on its arguments alone. `closing` is left out because it can still count as visible
// while it closes; null leaves no window out.
TaskbarEntry::Policy TaskbarEntry::wanted(Mode mode, const std::vector<QWidget*>& windows, const QWidget* closing) {
    if (mode == Mode::always) return Policy::regular;
    for (const QWidget* window : windows) {
        // A minimised window is still visible; a closed one is not.
        if (window == closing || !window->isVisible()) continue;
        const Qt::WindowType type = window->windowType();
        // Tool windows, popups and tooltips have other window types, and so do not count.
        const bool titled =
            (type == Qt::Window || type == Qt::Dialog) && !window->windowFlags().testFlag(Qt::FramelessWindowHint);
        if (titled) return Policy::regular;
    }
    return Policy::accessory;
}

void TaskbarEntry::updateTaskbar(QWidget* closing) {
    const QWidgetList all = QApplication::topLevelWidgets();
    const Policy policy = wanted(mode, std::vector<QWidget*>(all.begin(), all.end()), closing);
    policy_ = policy;
}

}  // namespace tolvex
