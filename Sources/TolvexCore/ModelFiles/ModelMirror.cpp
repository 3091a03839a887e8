#include "ModelFiles/ModelMirror.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "App/AppInfo.hpp"
#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "Files/AtomicFile.hpp"
#include "Files/FileBytes.hpp"
#include "Files/PrivateFiles.hpp"
#include "Net/UrlParts.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex {

namespace {

// The pieces of a path after its leading "/", split at every "/", empty pieces kept.
std::vector<std::string> pathPieces(const std::string& path) {
    std::vector<std::string> pieces;
    std::size_t start = path.starts_with('/') ? 1 : 0;
    while (true) {
        const auto slash = path.find('/', start);
        pieces.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) return pieces;
        start = slash + 1;
    }
}

// The memory's file holds one small JSON object; anything longer is not one of ours.
constexpr std::size_t memoryFileLimit = 256;
constexpr const char* untilMember = "mirrorFirstUntil";

// The end of the period that the file's text names, when it is one that can run at `now`.
std::optional<Clock::Date> periodOfMemory(const std::string& text, Clock::Date now) {
    const auto root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object() || !root.contains(untilMember) || !root[untilMember].is_string()) return std::nullopt;
    const auto until = InternetDate::parse(root[untilMember].get<std::string>(), false);
    // A period longer than one from now comes from a clock that was set back, or from someone else.
    if (!until || *until <= now || *until > now + ModelMirror::mirrorFirstPeriod) return std::nullopt;
    return until;
}

}  // namespace

ModelMirror::ModelMirror(std::string scheme, std::string host, Clock& clock)
    : scheme_(std::move(scheme)), host_(std::move(host)), clock_(clock) {}

ModelMirror& ModelMirror::shared() {
    static ModelMirror instance;
    return instance;
}

std::string ModelMirror::base() {
    // Appended in place: GCC 12 takes the moved temporary of `string + "..."` for a buffer of its small size and
    // warns of a copy past its end.
    std::string base(AppInfo::website);
    base += "/models";
    return base;
}

std::string ModelMirror::mirrorBase() { return DebugEnvironment::value("TOLVEX_MODEL_MIRROR").value_or(base()); }

bool ModelMirror::isCommit(std::string_view text) {
    return text.size() == 40 &&
           std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::string> ModelMirror::address(const std::string& hub, std::string_view base) const {
    const auto parts = UrlParts::parse(hub);
    if (!parts || parts->scheme != scheme_ || parts->host != host_) return std::nullopt;
    const auto pieces = pathPieces(parts->path);
    if (pieces.size() < 5 || pieces[2] != "resolve" || !isCommit(pieces[3])) return std::nullopt;
    if (std::ranges::any_of(pieces, [](const std::string& p) { return p.empty() || p == "." || p == ".."; }))
        return std::nullopt;

    std::string path = "/" + pieces[0] + "/" + pieces[1] + "/" + pieces[3];
    for (std::size_t i = 4; i < pieces.size(); ++i) path += "/" + pieces[i];
    auto mirror = joinedAddress(base, path);
    if (!UrlParts::parse(mirror)) return std::nullopt;
    return mirror;
}

std::vector<std::string> ModelMirror::sources(const std::string& hub, Clock::Date now) const {
    const auto mirror = address(hub, mirrorBase());
    if (!mirror) return {hub};

    std::string primary = hub;
    if (DebugEnvironment::value("TOLVEX_MODEL_PRIMARY") == "down") {
        if (auto parts = UrlParts::parse(hub)) {
            parts->host = std::string(unreachableHost);
            primary = parts->text();
        }
    }

    bool mirrorFirst = false;
    {
        std::lock_guard guard(lock_);
        mirrorFirst = mirrorFirstUntil_ && now < *mirrorFirstUntil_;
    }
    if (mirrorFirst) return {*mirror, primary};
    return {primary, *mirror};
}

void ModelMirror::remember(std::string_view served, std::string_view mirror) {
    keep(served == mirror ? std::optional(clock_.date() + mirrorFirstPeriod) : std::nullopt);
}

void ModelMirror::missed(std::string_view failed, std::string_view mirror) {
    if (failed != mirror) keep(clock_.date() + mirrorFirstPeriod);
}

void ModelMirror::keepIn(std::filesystem::path file) {
    // Read before the lock is taken: the lock is held only while the memory itself is read or written.
    const auto text = readSmallFile(file, memoryFileLimit);
    const auto until = text ? periodOfMemory(*text, clock_.date()) : std::nullopt;
    std::lock_guard guard(lock_);
    file_ = std::move(file);
    if (until) mirrorFirstUntil_ = until;
}

void ModelMirror::keep(std::optional<Clock::Date> until) {
    std::optional<std::filesystem::path> file;
    {
        std::lock_guard guard(lock_);
        if (mirrorFirstUntil_ == until) return;
        mirrorFirstUntil_ = until;
        file = file_;
    }
    if (!file) return;
    // Two downloads that change the memory at once may write in the other order; either text is a period that
    // was meant a moment ago, and the next change writes again.
    try {
        if (!until) {
            std::filesystem::remove(*file);
            return;
        }
        createPrivateFolder(file->parent_path());
        const nlohmann::json root{{untilMember, InternetDate::format(*until, false)}};
        writeFileAtomically(*file, root.dump(), 0600);
    } catch (const std::exception& error) {
        debugLog(
            "download", [&] { return std::string("the mirror memory was not kept: ") + error.what(); }, true);
    }
}

}  // namespace tolvex
