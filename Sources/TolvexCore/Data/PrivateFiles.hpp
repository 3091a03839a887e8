#pragma once

#include <chrono>
#include <filesystem>

namespace tolvex {

// Creates `folder` and any missing parent folders, each new one with mode 0700 (owner only):
// the stores' folders hold the user's speech and texts. Existing folders are left as they are.
// Throws std::filesystem::filesystem_error when a folder cannot be made or a non-folder is in the way.
void createPrivateFolder(const std::filesystem::path& folder);

// The name a file that could not be read is moved to: "<file>.bad-2026-03-01T09-15-42Z", the time
// in UTC with the colons replaced so that every file system takes it.
std::filesystem::path asideName(const std::filesystem::path& file, std::chrono::system_clock::time_point when);

// Moves a file that could not be read out of the way, never over another file, and makes the moved
// copy owner-only. True when the file is out of the way (also when it was already gone).
bool moveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point when);

}  // namespace tolvex
