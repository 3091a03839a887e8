#include "Cloud/Updates.hpp"

#include <algorithm>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "Net/HTTP.hpp"
#include "Net/UrlParts.hpp"
#include "Platform/OsRelease.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

template <class T>
void readOptional(const nlohmann::json& json, const char* key, std::optional<T>& field) {
    field.reset();
    if (const auto value = json.find(key); value != json.end() && !value->is_null()) field = value->get<T>();
}

template <class T>
void writeOptional(nlohmann::json& json, const char* key, const std::optional<T>& field) {
    if (field) json[key] = *field;
}

// A decimal whole number with an optional sign; 0 for anything else, an out-of-range number included.
long long versionNumber(std::string_view piece) {
    const bool negative = piece.starts_with('-');
    if (piece.starts_with('+') || negative) piece.remove_prefix(1);
    if (piece.empty()) return 0;
    long long value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') return 0;
        if (value > (std::numeric_limits<long long>::max() - (c - '0')) / 10) return 0;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::vector<long long> versionNumbers(std::string_view version) {
    std::vector<long long> numbers;
    while (!version.empty()) {
        const auto dot = version.find('.');
        if (const auto piece = version.substr(0, dot); !piece.empty()) numbers.push_back(versionNumber(piece));
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return numbers;
}

// Whether a feed's minimumSystem keeps the release from this system: only a "<distribution> <version>" naming
// the running distribution can.
bool tooOld(const std::optional<std::string>& minimumSystem, const Updates::System& system) {
    if (!minimumSystem) return false;
    const auto space = minimumSystem->find(' ');
    if (space == std::string::npos) return false;
    const auto distribution = minimumSystem->substr(0, space);
    const auto version = minimumSystem->substr(space + 1);
    if (distribution.empty() || version.empty() || distribution != system.distribution) return false;
    return Updates::isNewer(version, system.version);
}

// `version` when it is a plain dotted version: one to four runs of the digits 0-9 joined by single dots. None
// for anything else, which could say more than a version once it stands in a path.
std::optional<std::string> plainVersion(std::string_view version) {
    constexpr int maxParts = 4;
    int parts = 1;
    bool digitBefore = false;
    for (const char c : version) {
        if (c >= '0' && c <= '9') {
            digitBefore = true;
        } else if (c == '.' && digitBefore && parts < maxParts) {
            digitBefore = false;
            ++parts;
        } else {
            return std::nullopt;
        }
    }
    if (!digitBefore) return std::nullopt;
    return std::string(version);
}

std::optional<std::string> hostOf(std::string_view address) {
    auto parts = UrlParts::parse(address);
    if (!parts || !parts->host || parts->host->empty()) return std::nullopt;
    return text::lowercased(*parts->host);
}

// The download page `download` names, written anew from the site's host and the plain version, when `download`
// is one of the version's two pages on the site; none otherwise.
std::optional<std::string> ownDownload(std::string_view download, std::string_view version, std::string_view site) {
    const auto plain = plainVersion(version);
    const auto address = UrlParts::parse(download);
    const auto host = hostOf(site);
    if (!plain || !address || address->scheme != "https" || !host || hostOf(download) != host) return std::nullopt;
    if (address->port || address->user || address->password || address->query || address->fragment) return std::nullopt;
    for (const auto& path : {Updates::downloadPath(plain), Updates::downloadPath(std::nullopt)})
        if (address->path == path) return "https://" + *host + path;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> UpdateFeed::notesFor(std::string_view language) const {
    if (!notes) return std::nullopt;
    if (const auto text = notes->find(std::string(language)); text != notes->end()) return text->second;
    if (const auto english = notes->find("en"); english != notes->end()) return english->second;
    return std::nullopt;
}

std::optional<UpdateFeed> UpdateFeed::decode(const nlohmann::json& json) {
    try {
        return json.get<UpdateFeed>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void to_json(nlohmann::json& json, const UpdateFeed& feed) {
    json = {{"version", feed.version}, {"url", feed.url}};
    writeOptional(json, "downloads", feed.downloads);
    writeOptional(json, "security", feed.security);
    writeOptional(json, "notes", feed.notes);
    writeOptional(json, "minimumSystem", feed.minimumSystem);
}

void from_json(const nlohmann::json& json, UpdateFeed& feed) {
    feed.version = json.at("version").get<std::string>();
    feed.url = json.at("url").get<std::string>();
    readOptional(json, "downloads", feed.downloads);
    readOptional(json, "security", feed.security);
    readOptional(json, "notes", feed.notes);
    readOptional(json, "minimumSystem", feed.minimumSystem);
}

namespace Updates {

System runningSystem(const std::filesystem::path& root) {
    auto values = platform::OsRelease::values(root);
    return {std::move(values["ID"]), std::move(values["VERSION_ID"])};
}

std::string feed(std::string_view site, std::string_view service, bool development) {
    return development ? std::string(service) + "/app/updates.json" : std::string(site) + "/updates.json";
}

std::optional<UpdateFeed> fetch(const std::string& address, std::stop_token stop) {
    if (!UrlParts::isWebAddress(address)) return std::nullopt;
    const HttpRequest request{
        .url = address, .headers = {{"Accept", "application/json"}}, .timeout = std::chrono::seconds(15)};
    try {
        const auto answer = HTTP::shared().freshSession()->data(request, std::move(stop));
        if (answer.response.status != 200) return std::nullopt;
        return UpdateFeed::decode(nlohmann::json::parse(answer.body, nullptr, false));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool isNewer(std::string_view a, std::string_view b) {
    const auto left = versionNumbers(a);
    const auto right = versionNumbers(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const auto x = i < left.size() ? left[i] : 0;
        const auto y = i < right.size() ? right[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

std::optional<std::string> download(const UpdateFeed& feed, CpuArchitecture architecture) {
    // Linux names the processors as uname does.
    const std::string key = architecture == CpuArchitecture::arm64 ? "linux-aarch64" : "linux-x86_64";
    if (!feed.downloads) return std::nullopt;
    const auto found = feed.downloads->find(key);
    if (found == feed.downloads->end()) return std::nullopt;
    return found->second;
}

std::string downloadPath(const std::optional<std::string>& version) {
    return version ? "/download/linux/" + *version : "/download/linux";
}

bool isOwnDownload(std::string_view download, std::string_view version, std::string_view site) {
    return ownDownload(download, version, site).has_value();
}

std::optional<UpdateFeed> available(const UpdateFeed& feed, std::string_view current, const System& system,
                                    std::string_view site, CpuArchitecture architecture) {
    if (!isNewer(feed.version, current) || tooOld(feed.minimumSystem, system)) return std::nullopt;
    const auto address = download(feed, architecture);
    if (!address) return std::nullopt;
    auto page = ownDownload(*address, feed.version, site);
    if (!page) return std::nullopt;
    auto offered = feed;
    offered.url = std::move(*page);
    return offered;
}

}  // namespace Updates

std::ostream& operator<<(std::ostream& out, const UpdateFeed& updateFeed) {
    return FieldPrinter(out)("version", updateFeed.version)("url", updateFeed.url)("downloads", updateFeed.downloads)(
               "security", updateFeed.security)("notes", updateFeed.notes)("minimumSystem", updateFeed.minimumSystem)
        .done();
}

}  // namespace tolvex
