#pragma once

#include <filesystem>

namespace tolvex {

// Creates `folder` and any missing parent folders, each new one with mode 0700 (owner only):
// the stores' folders hold the user's speech and texts. Existing folders are left as they are.
// Throws std::filesystem::filesystem_error when a folder cannot be made or a non-folder is in the way.
void createPrivateFolder(const std::filesystem::path& folder);

}  // namespace tolvex
