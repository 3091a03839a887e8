/*
 * Both functions do nothing and leave their arguments unread.
 */
#include "MainWindow/DockIcon.hpp"

namespace tolvex {

void DockIcon::load(const SettingsStore&) {}

void DockIcon::updateDock(QWidget*) {}

}  // namespace tolvex
