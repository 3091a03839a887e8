#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The reduced environments that child processes receive: engines and servers get only the basic user and
// locale variables (and whatever their caller adds, such as a server's bearer key); a helper program also
// gets its own variables.
namespace tolvex::EngineEnvironment {

using Environment = std::map<std::string, std::string>;

// The names every child may receive; besides these, every name that begins with "LC_". The XDG folders let a
// child find the same data, configuration, state and cache folders as the app.
inline constexpr std::array<std::string_view, 13> kept{"HOME",           "PATH",
                                                       "TMPDIR",         "USER",
                                                       "LOGNAME",        "SHELL",
                                                       "LANG",           "__CF_USER_TEXT_ENCODING",
                                                       "XDG_DATA_HOME",  "XDG_CONFIG_HOME",
                                                       "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                                       "XDG_RUNTIME_DIR"};

// Set to "1" in the environment of every local server the app starts, so that a server left behind by an earlier
// run can be told from one the user started (ServerReaper).
inline constexpr std::string_view serverMarker = "TOLVEX_LOCAL_SERVER";

// The further name every helper started through forHelper() receives.
inline constexpr std::string_view bundleIdentifier = "__CFBundleIdentifier";

// The value of TOLVEX_DEBUG that asks the field watcher of a shipped build to log errors only.
inline constexpr std::string_view watcherErrorsOnly = "errors";

// The further names one helper receives: the field watcher its debug switch and what it needs to reach the
// desktop session and the accessibility bus; the sound helper the sound server's address.
std::vector<std::string_view> helperOwn(std::string_view helper);

// The entries of `environment` whose name is kept or begins with "LC_".
Environment of(const Environment& environment);

// As of(), plus the helper's own names and bundleIdentifier. For "fieldwatch" in a shipped build a present
// TOLVEX_DEBUG becomes watcherErrorsOnly, whatever the app's own debug setting.
Environment forHelper(std::string_view helper, const Environment& environment, bool customerBuild);

}  // namespace tolvex::EngineEnvironment
