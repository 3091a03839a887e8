#pragma once

#include <filesystem>
#include <string_view>

// The user's home folder and the XDG base folders that stand in for the per-user
// "Application Support", "Logs", "Caches" and preferences folders.
namespace tolvex::platform::UserFolders {

// $HOME when it is set and not empty, else the home folder of the user's passwd entry,
// else "/" (no home at all: writes then fail instead of landing in the current folder).
std::filesystem::path home();

// Each base folder is its XDG variable when that holds an absolute path (relative and
// empty values are ignored, as the XDG rules say), else the usual folder under `home`.
std::filesystem::path dataHome(const std::filesystem::path& home);    // $XDG_DATA_HOME, ~/.local/share
std::filesystem::path stateHome(const std::filesystem::path& home);   // $XDG_STATE_HOME, ~/.local/state
std::filesystem::path cacheHome(const std::filesystem::path& home);   // $XDG_CACHE_HOME, ~/.cache
std::filesystem::path configHome(const std::filesystem::path& home);  // $XDG_CONFIG_HOME, ~/.config

// The same, under home().
std::filesystem::path dataHome();
std::filesystem::path stateHome();
std::filesystem::path cacheHome();
std::filesystem::path configHome();

}  // namespace tolvex::platform::UserFolders
