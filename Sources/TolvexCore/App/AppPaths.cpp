#include "App/AppPaths.hpp"

#include "App/DebugEnvironment.hpp"
#include "Files/PrivateFiles.hpp"
#include "Platform/UserFolders.hpp"

namespace tolvex {

namespace {

constexpr std::string_view logsFolderName = "Tolvex";
constexpr std::string_view modelsFolderName = "models";
constexpr std::string_view settingsFileName = "config.json";
constexpr std::string_view dataRootVariable = "TOLVEX_DATA_ROOT";

// The variable's value as it stands: no trimming, no check; relative to the current folder.
std::filesystem::path resolvedRoot(const std::string& value) {
    std::filesystem::path root(value);
    if (root.is_absolute()) return root;
    std::error_code error;
    const auto here = std::filesystem::current_path(error);
    return root.empty() ? here : here / root;
}

}  // namespace

std::filesystem::path AppPaths::support() { return platform::UserFolders::dataHome() / folderName; }

std::filesystem::path AppPaths::models() { return support() / modelsFolderName; }

std::filesystem::path AppPaths::cache() { return platform::UserFolders::cacheHome() / bundleId; }

std::filesystem::path AppPaths::logs(const std::filesystem::path& home) {
    return platform::UserFolders::stateHome(home) / logsFolderName;
}

std::filesystem::path AppPaths::logs() { return logs(platform::UserFolders::home()); }

bool AppPaths::adoptCustomerSettingsOnce(const std::optional<std::filesystem::path>& applicationSupport,
                                         bool development) {
    if (!development) return false;
    return detail::adoptSettings(applicationSupport.value_or(platform::UserFolders::dataHome()), customerFolder,
                                 folderName);
}

bool AppPaths::detail::adoptSettings(const std::filesystem::path& base, std::string_view sourceFolder,
                                     std::string_view targetFolder) {
    namespace fs = std::filesystem;
    const fs::path folder = base / targetFolder;
    const fs::path target = folder / settingsFileName;
    const fs::path source = base / sourceFolder / settingsFileName;
    std::error_code error;
    // The target's presence is what makes this happen at most once.
    if (fs::exists(target, error) || error) return false;
    if (!fs::exists(source, error) || error) return false;
    try {
        createPrivateFolder(folder);  // the data folder holds the user's texts and speech: owner only
    } catch (const fs::filesystem_error&) {
        return false;
    }
    if (!fs::copy_file(source, target, error) || error) return false;
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace | fs::perm_options::nofollow, error);
    return !error;
}

std::filesystem::path ModelPaths::dataRoot() {
    auto root = DebugEnvironment::value(dataRootVariable);
    return root ? resolvedRoot(*root) : AppPaths::support();
}

std::filesystem::path ModelPaths::models() {
    auto root = DebugEnvironment::value(dataRootVariable);
    return root ? resolvedRoot(*root) / modelsFolderName : AppPaths::models();
}

}  // namespace tolvex
