#include "ModelFiles/PausedDownload.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "ModelFiles/FileDownload.hpp"

namespace tolvex::PausedDownload {

namespace fs = std::filesystem;

std::vector<fs::path> partials(const std::vector<fs::path>& files) {
    std::vector<fs::path> parts;
    parts.reserve(files.size());
    for (const auto& file : files) parts.push_back(partialPath(file));
    return parts;
}

std::optional<std::int64_t> left(const std::vector<fs::path>& files) {
    const bool any = std::ranges::any_of(files, [](const fs::path& file) {
        struct stat info {};
        return ::lstat(partialPath(file).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    });
    if (!any) return std::nullopt;
    std::int64_t bytes = 0;
    for (const auto& file : files) bytes += bytesOnDisk(file);
    return bytes;
}

void remove(const std::vector<fs::path>& files) {
    for (const auto& part : partials(files)) {
        std::error_code ignored;
        fs::remove(part, ignored);
    }
}

}  // namespace tolvex::PausedDownload
