/*
 * Both calls ignore their arguments and change nothing.
 */
#include "MainWindow/TaskbarEntry.hpp"

namespace tolvex {

void TaskbarEntry::load(const SettingsStore&) {}

void TaskbarEntry::updateTaskbar(QWidget*) {}

}  // namespace tolvex
