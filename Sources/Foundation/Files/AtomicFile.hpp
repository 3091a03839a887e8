#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace tolvex {

// Replaces the file at `path` with `bytes` so that readers see either the old or the new contents,
// also after a crash: the bytes go to a new temporary file in the same folder, which is synced,
// given `mode` (exactly, whatever the umask; without a mode a new file gets 0666 less the umask) and
// renamed over the target; then the folder is synced. A symbolic link at `path` is replaced, not
// followed. Throws std::system_error naming the path on failure; the temporary file is then gone and
// the old file untouched, except when only the final folder sync fails (the new contents are in place).
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::optional<mode_t> mode = std::nullopt);

// Removes the temporary files left in `folder` by writers that were killed before they finished (only those for the
// file named `target`, when given); a live writer's, in this process or another, stay. A writer is judged by the lock
// it holds on its file while it writes, so that a file whose writer's process id now belongs to another process is
// removed too; a file from a writer that held no lock is kept while a process has its id. Nothing else is touched;
// what cannot be listed or removed is left, and nothing is opened that could keep the call waiting.
void removeLeftoverTemporaries(const std::filesystem::path& folder,
                               std::optional<std::string_view> target = std::nullopt);

}  // namespace tolvex
