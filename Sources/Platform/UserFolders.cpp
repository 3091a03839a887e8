#include "Platform/UserFolders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tolvex::platform::UserFolders {

namespace {

std::filesystem::path passwdHome() {
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    if (!found->pw_dir || !*found->pw_dir) return {};
    return found->pw_dir;
}

std::filesystem::path baseFolder(const char* variable, const std::filesystem::path& home,
                                 const std::filesystem::path& fallback) {
    const char* value = std::getenv(variable);
    if (value && std::filesystem::path(value).is_absolute()) return value;
    return home / fallback;
}

}  // namespace

std::filesystem::path home() {
    if (const char* value = std::getenv("HOME"); value && *value) return value;
    if (auto fromPasswd = passwdHome(); !fromPasswd.empty()) return fromPasswd;
    return "/";
}

std::filesystem::path dataHome(const std::filesystem::path& home) {
    return baseFolder("XDG_DATA_HOME", home, ".local/share");
}

std::filesystem::path stateHome(const std::filesystem::path& home) {
    return baseFolder("XDG_STATE_HOME", home, ".local/state");
}

std::filesystem::path cacheHome(const std::filesystem::path& home) {
    return baseFolder("XDG_CACHE_HOME", home, ".cache");
}

std::filesystem::path configHome(const std::filesystem::path& home) {
    return baseFolder("XDG_CONFIG_HOME", home, ".config");
}

std::filesystem::path dataHome() { return dataHome(home()); }
std::filesystem::path stateHome() { return stateHome(home()); }
std::filesystem::path cacheHome() { return cacheHome(home()); }
std::filesystem::path configHome() { return configHome(home()); }

}  // namespace tolvex::platform::UserFolders
