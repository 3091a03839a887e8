#include "App/AppData.hpp"

#include <sys/stat.h>

#include <stdexcept>

#include "App/AppPaths.hpp"
#include "Platform/UserFolders.hpp"

namespace tolvex::AppData {

namespace {

namespace fs = std::filesystem;

// Allocated bytes of the regular files at or below `path`, links not followed. A folder
// that cannot be read, or an entry that vanished meanwhile, is skipped.
std::int64_t allocated(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return 0;
    if (S_ISREG(info.st_mode)) return static_cast<std::int64_t>(info.st_blocks) * 512;
    if (!S_ISDIR(info.st_mode)) return 0;
    std::int64_t total = 0;
    std::error_code error;
    for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error)) {
        total += allocated(entry->path());
    }
    return total;
}

// A name that makes an entry of the folder it is appended to, never that folder itself or a
// place outside it.
bool isEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

fs::path entry(const fs::path& folder, std::string_view name) {
    if (!isEntryName(name)) throw std::invalid_argument("not a folder name of its own: \"" + std::string(name) + '"');
    return folder / name;
}

// The app's own locations are entries of the shared folders that locations() puts them in.
bool isAppsOwn(const fs::path& location) {
    if (!location.is_absolute() || location != location.lexically_normal()) return false;
    if (!isEntryName(location.filename().string())) return false;
    const fs::path user = home();
    const fs::path parent = location.parent_path();
    for (const fs::path& shared : {platform::UserFolders::dataHome(user), platform::UserFolders::stateHome(user),
                                   platform::UserFolders::cacheHome(user)}) {
        if (parent == shared.lexically_normal()) return true;
    }
    return false;
}

}  // namespace

fs::path home() { return platform::UserFolders::home(); }

std::vector<fs::path> locations(const fs::path& home, std::string_view bundleId, std::string_view folder) {
    return {
        entry(platform::UserFolders::dataHome(home), folder),
        AppPaths::logs(home),
        entry(platform::UserFolders::cacheHome(home), bundleId),
    };
}

std::int64_t size(const std::vector<fs::path>& of) {
    std::int64_t total = 0;
    for (const auto& location : of) total += allocated(location);
    return total;
}

std::vector<std::string> deleteAll(const std::vector<fs::path>& locations,
                                   const std::optional<std::string>& defaultsDomain) {
    std::vector<std::string> failed;
    for (const auto& location : locations) {
        std::error_code error;
        if (fs::symlink_status(location, error).type() == fs::file_type::not_found) continue;
        if (!isAppsOwn(location)) {
            failed.push_back(location.string());
            continue;
        }
        fs::remove_all(location, error);
        if (error) failed.push_back(location.string());
    }
    if (defaultsDomain) {
        std::error_code ignored;
        fs::remove(defaultsFile(*defaultsDomain), ignored);
    }
    return failed;
}

fs::path defaultsFile(std::string_view domain) {
    return platform::UserFolders::configHome() / (std::string(domain) + ".conf");
}

}  // namespace tolvex::AppData
