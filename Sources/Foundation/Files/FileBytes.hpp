#pragma once

#include <filesystem>
#include <string>

namespace tolvex {

// The whole contents of a regular file (a symbolic link to one is followed). Throws std::system_error naming the
// path when it cannot be opened or read: no file, no permission, an I/O error, or something that is not a regular
// file (a folder gives EISDIR; a FIFO, a socket or a device EINVAL, at once and without reading from it).
std::string readFileBytes(const std::filesystem::path& file);

}  // namespace tolvex
