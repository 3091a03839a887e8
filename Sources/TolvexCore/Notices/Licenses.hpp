#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tolvex {

// The notices the app carries: the folder "licenses" beside shared.json, holding "index.json" and the files it
// names. Reading blocks: callers on the main thread hand it to a worker.
namespace Licenses {

// The largest index and the largest licence file read; a bigger one counts as absent.
constexpr std::size_t maxIndexBytes = 1 << 20;
constexpr std::size_t maxFileBytes = 4 << 20;

// The folder, worked out once; none when the running program's folder cannot be told.
std::optional<std::filesystem::path> folder();
// Makes folder() answer `folder` from now on, for a test that shows notices of its own; main thread, before any
// reader asks.
void setFolderForTesting(std::optional<std::filesystem::path> folder);

// A regular file's whole text of at most `limit` bytes; none when it is missing, not a regular file, bigger, or
// not UTF-8.
std::optional<std::string> readText(const std::filesystem::path& file, std::size_t limit);

// The notices document of the folder for the interface language, composed for this platform; none when the folder
// has no index that reads and decodes.
std::optional<std::string> document(const std::filesystem::path& folder, const std::optional<std::string>& language);

}  // namespace Licenses

}  // namespace tolvex
