#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Where the app keeps its data. The per-user "Application Support" folder is the XDG data
// home ($XDG_DATA_HOME, else ~/.local/share); the log folder lies in the XDG state home.
namespace tolvex::AppPaths {

// The data folder name of the build customers receive, and the one this build uses.
inline constexpr std::string_view customerFolder = "Tolvex";
inline constexpr std::string_view folderName = "Tolvex";
// The name of the app's cache folder.
inline constexpr std::string_view bundleId = "com.tolvex.app";

// <data home>/Tolvex. Ignores TOLVEX_DATA_ROOT; nothing here creates it.
std::filesystem::path support();

// support()/models.
std::filesystem::path models();

// The cache folder: <cache home>/<bundleId>; nothing here creates it.
std::filesystem::path cache();

// The debug log's folder: <state home>/Tolvex, the state home derived from `home` when
// $XDG_STATE_HOME is unset. The name is fixed, whatever the data folder is called.
std::filesystem::path logs(const std::filesystem::path& home);
std::filesystem::path logs();

// In a development build, copies the customer build's config.json into this build's data
// folder when this build has none yet, and makes it 0600. `applicationSupport` replaces the
// data home. True only when a file was copied and its mode set. Since both folder names are
// "Tolvex", the source is the target and nothing is ever copied.
bool adoptCustomerSettingsOnce(const std::optional<std::filesystem::path>& applicationSupport, bool development);

namespace detail {
// The adoption itself, with the two folder names given (so that the copy can be tested).
bool adoptSettings(const std::filesystem::path& base, std::string_view sourceFolder, std::string_view targetFolder);
}  // namespace detail

}  // namespace tolvex::AppPaths

// The data root and models folder as the model subsystems see them: TOLVEX_DATA_ROOT
// (read from the debug-environment snapshot on every call) moves both.
namespace tolvex::ModelPaths {

// TOLVEX_DATA_ROOT as it stands (a relative or empty value taken against the current
// folder), else AppPaths::support().
std::filesystem::path dataRoot();

// dataRoot()/models with TOLVEX_DATA_ROOT, else AppPaths::models().
std::filesystem::path models();

}  // namespace tolvex::ModelPaths
