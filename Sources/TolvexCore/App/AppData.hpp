#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The app's whole footprint on disk: where it writes, how much space that takes, and
// deleting all of it for a full reset.
namespace tolvex::AppData {

// The user's home folder: $HOME, else the passwd entry.
std::filesystem::path home();

// The app's data locations, always three and always in this order; each XDG home is
// derived from `home` when its variable is unset:
//   1. the data folder            <data home>/<folder>
//   2. the debug log's folder     <state home>/Tolvex (fixed, whatever `folder` is)
//   3. the cache folder           <cache home>/<bundleId>
// The settings file of the defaults domain is not among them; deleteAll removes it by domain.
// Throws std::invalid_argument for a name that is empty, "." or "..", or holds a "/": the location
// would be the shared folder itself or lie outside it.
std::vector<std::filesystem::path> locations(const std::filesystem::path& home, std::string_view bundleId,
                                             std::string_view folder);

// Bytes allocated on disk (blocks, not lengths) by the regular files at or below the
// locations, hidden files included, symbolic links not followed. Unreadable or missing parts
// count nothing. May take long on large model folders: call it off the main thread.
std::int64_t size(const std::vector<std::filesystem::path>& of);

// Removes each location that exists (a folder with everything in it; a symbolic link is
// removed itself, never followed), then the defaults domain's settings file when a domain is
// given. Only the app's own locations go: an entry of the data, state or cache home (as
// locations() makes them); anything else, a shared folder above all, is left and answered as
// not removed. Answers the paths that could not be removed, in the order of the locations.
std::vector<std::string> deleteAll(const std::vector<std::filesystem::path>& locations,
                                   const std::optional<std::string>& defaultsDomain);

// The settings file that holds a defaults domain (window states and the like):
// <config home>/<domain>.conf, an INI file that QSettings reads and writes.
std::filesystem::path defaultsFile(std::string_view domain);

}  // namespace tolvex::AppData
