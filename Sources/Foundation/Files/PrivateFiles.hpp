#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

namespace tolvex {

// Creates `folder` and any missing parent folders, each new one with mode 0700 (owner only):
// the stores' folders hold the user's speech and texts. Existing folders are left as they are.
// Throws std::filesystem::filesystem_error when a folder cannot be made or a non-folder is in the way.
void createPrivateFolder(const std::filesystem::path& folder);

// Appends `bytes` to `file` with one write, so that writers in other threads and processes never split each
// other's lines; a new file gets mode 0600 and its missing folders are made as createPrivateFolder makes them. A
// symbolic link in place of the file is refused, and so is anything but a regular file (a FIFO, a socket, a device),
// without waiting on it: the call never blocks on what is at the file's place. Nothing is written when the folder or
// the file cannot be had.
void appendPrivately(const std::filesystem::path& file, std::string_view bytes);

// The name a file that could not be read is moved to: "<file>.bad-2026-03-01T09-15-42Z", the time
// in UTC with the colons replaced so that every file system takes it.
std::filesystem::path asideName(const std::filesystem::path& file, std::chrono::system_clock::time_point when);

// Moves a file that could not be read out of the way, never over another file (a name already taken gets
// "-2", "-3", … added), and makes the moved copy owner-only. A symbolic link is moved itself and what it points to
// is left as it was. True when the file is out of the way (also when it was already gone); `movedTo`, when given,
// gets the new name of a file that was moved.
bool moveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point when,
               std::filesystem::path* movedTo = nullptr);

}  // namespace tolvex
