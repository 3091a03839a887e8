#pragma once

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "App/CpuArchitecture.hpp"

namespace tolvex {

// The update feed the maker's site publishes: the newest release, where to get it, and its notes. Read from a
// JSON object whose keys are the field names; "version" and "url" are required texts, a value of the wrong type
// makes the whole feed unreadable, unknown keys are ignored. Absent fields are left out when written.
//
// The same feed serves the macOS app, whose packages are `url` and the `downloads` entries "arm64" and "x86_64";
// those are never offered here. The Linux release has entries of its own in `downloads`: "linux-x86_64" and
// "linux-aarch64", each the address of the download page on our site to open in the browser.
struct UpdateFeed {
    std::string version{};
    std::string url{};                                              // the macOS package for Apple silicon
    std::optional<std::map<std::string, std::string>> downloads{};  // by key: "linux-x86_64", "linux-aarch64", …
    std::optional<bool> security{};                                 // a security release
    std::optional<std::map<std::string, std::string>> notes{};      // by two-letter UI language; "en" the fallback
    // The oldest system the release runs on. On Linux it counts only in the form "<distribution> <version>" (the
    // os-release ID and VERSION_ID, for example "ubuntu 24.04"), and only on that distribution.
    std::optional<std::string> minimumSystem{};

    // The notes for `language`, else the English ones; none without notes.
    std::optional<std::string> notesFor(std::string_view language) const;

    static std::optional<UpdateFeed> decode(const nlohmann::json& json);

    friend bool operator==(const UpdateFeed&, const UpdateFeed&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const UpdateFeed& updateFeed);

void to_json(nlohmann::json& json, const UpdateFeed& feed);
void from_json(const nlohmann::json& json, UpdateFeed& feed);

// The rules around the update feed. Nothing here downloads or runs anything: a feed that is available only tells
// the app that a newer version exists and which page of the own site to open. Nothing throws; any thread may call.
namespace Updates {

inline constexpr std::chrono::seconds checkEvery{14400};  // shortest time between two automatic fetches

// The running system as minimumSystem names it.
struct System {
    std::string distribution;  // os-release ID, for example "debian"
    std::string version;       // os-release VERSION_ID, for example "12"
};

// The system of `root`'s os-release ("/" on a running system); empty texts when it names none.
System runningSystem(const std::filesystem::path& root = "/");

// For development `service` + "/app/updates.json", else `site` + "/updates.json", joined as they are.
std::string feed(std::string_view site, std::string_view service, bool development);

// GET of the feed on a session of its own (15 seconds, "Accept: application/json"): the feed of a 200 answer;
// none for anything else.
std::optional<UpdateFeed> fetch(const std::string& address, std::stop_token stop = {});

// Whether version `a` is newer than `b`, comparing dot-separated whole numbers (a piece that is not one is 0).
bool isNewer(std::string_view a, std::string_view b);

// The feed's Linux entry for the processor: "linux-x86_64" or "linux-aarch64". Never a macOS package.
std::optional<std::string> download(const UpdateFeed& feed, CpuArchitecture architecture);

// The Linux download page: "/download/linux/<version>", or "/download/linux" without a version.
std::string downloadPath(const std::optional<std::string>& version);

// Whether `version` is a plain dotted version (one to four runs of the digits 0-9 joined by single dots) and
// `download` is an https address on the site's host (letter case aside) with no port, user, password, query or
// fragment, and exactly one of the two download page paths of `version`.
bool isOwnDownload(std::string_view download, std::string_view version, std::string_view site);

// The feed to offer: newer than `current`, not above `system` when its minimumSystem names that distribution,
// with a Linux entry for the processor that is a page of the own site. Its url becomes that page, written anew
// from the site's host and the plain version. None otherwise.
std::optional<UpdateFeed> available(const UpdateFeed& feed, std::string_view current, const System& system,
                                    std::string_view site, CpuArchitecture architecture);

}  // namespace Updates

}  // namespace tolvex
