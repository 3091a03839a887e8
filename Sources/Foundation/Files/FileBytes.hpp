#pragma once

#include <filesystem>
#include <string>

namespace tolvex {

// The whole contents of a file. Throws std::system_error naming the path when it cannot be
// opened or read (no file, a folder, no permission, an I/O error).
std::string readFileBytes(const std::filesystem::path& file);

}  // namespace tolvex
