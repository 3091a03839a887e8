#pragma once

#include <filesystem>

namespace tolvex::platform {

// True when `path` (symbolic links followed) is a regular file that the current user may
// execute. A folder is never a program, even though it carries execute permission.
bool isExecutableFile(const std::filesystem::path& path);

}  // namespace tolvex::platform
