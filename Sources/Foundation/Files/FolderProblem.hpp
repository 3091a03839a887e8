#pragma once

#include <filesystem>
#include <system_error>

namespace tolvex {

// Why `folder` cannot hold a store's files: none when it is a folder, or a link to one, that this user may list, enter
// and write, and none when nothing is there yet (the store makes it on its first write). A link that leads round in
// a circle gives ELOOP, a link to nothing ENOENT, anything else in its place (a file, a FIFO, a socket) ENOTDIR, a
// folder this user may not read, enter or write EACCES, and a read-only disk EROFS. Only looks at the names: what is
// in the folder's place is never opened, so a FIFO there never blocks.
std::error_code folderProblem(const std::filesystem::path& folder);

}  // namespace tolvex
