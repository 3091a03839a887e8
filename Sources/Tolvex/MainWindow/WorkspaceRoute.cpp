/*
 * Opening the settings does nothing here; both arguments are ignored.
 */
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

void WorkspaceRoute::openSettings(SettingsSection, const std::optional<std::string>&) {}

}  // namespace tolvex
