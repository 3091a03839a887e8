#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tolvex {

// The whole contents of a regular file (a symbolic link to one is followed). Throws std::system_error naming the
// path when it cannot be opened or read: no file, no permission, an I/O error, or something that is not a regular
// file (a folder gives EISDIR; a FIFO, a socket or a device EINVAL, at once and without reading from it).
std::string readFileBytes(const std::filesystem::path& file);

// The contents of a small regular file, read as readFileBytes reads it but never more than `limit` bytes: none when
// it cannot be opened or read, is not a regular file, or holds more than `limit` bytes.
std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::size_t limit);

// Opens a regular file for reading without waiting (a FIFO in its place opens at once), as open(2) does: its
// descriptor, or -1 with errno set, EISDIR for a folder and EINVAL for a FIFO, a socket or a device.
int openRegularFile(const std::filesystem::path& file);

}  // namespace tolvex
