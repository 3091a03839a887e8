#pragma once

#include <string>
#include <system_error>

#include "Localization/Localizer.hpp"

namespace tolvex::FolderFailures {

// Why a store's folder cannot be used, as folderProblem tells it, in the user's words and without the folder's path:
// something other than a folder in its place, links that lead round in a circle or to nothing, a folder Tolvex may
// not use and a read-only disk by name, anything else by the system's own short description.
std::string reason(const std::error_code& problem, const Localizer& t);

// "Tolvex cannot use its sessions folder: <reason>", what every view of the saved sessions and every failed save of
// one says while that folder is unusable.
std::string sessionsFolder(const std::error_code& problem, const Localizer& t);

}  // namespace tolvex::FolderFailures
