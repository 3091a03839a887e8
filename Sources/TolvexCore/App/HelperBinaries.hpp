#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Where the helper programs (whisper-server, vadscan, llama-server, ...) are found: one
// folder only, <folder of the running executable>/../libexec/tolvex. That is
// <prefix>/libexec/tolvex once installed and <build>/libexec/tolvex in the build tree.
namespace tolvex::HelperBinaries {

// Replaces the helper folder in every lookup when set. Not guarded: set it, if at all,
// before the first lookup.
extern std::optional<std::filesystem::path> directory;

// The helper's full path when it is a regular file the current user may execute; else
// absent. Nothing is searched on PATH and no other folder is tried.
std::optional<std::filesystem::path> path(std::string_view name);

}  // namespace tolvex::HelperBinaries
