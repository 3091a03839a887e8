#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tolvex {

// What a stopped download (paused, cut off by a quit or a crash) left on disk of the files a model manager knows,
// named by their final paths. Partial files are found and measured without following links.
namespace PausedDownload {

// The partial file's path of each of `files`.
std::vector<std::filesystem::path> partials(const std::vector<std::filesystem::path>& files);

// When a regular partial file of one of `files` is left: the bytes a download of them already has on disk, the
// files already whole and the partial ones (bytesOnDisk of each). None when no partial file is left.
std::optional<std::int64_t> left(const std::vector<std::filesystem::path>& files);

// Removes the partial file of each of `files`, the entry itself whatever it is (a link goes, never what it points
// to); failures are passed over.
void remove(const std::vector<std::filesystem::path>& files);

}  // namespace PausedDownload

}  // namespace tolvex
