#include "ModelFiles/ModelMirror.hpp"

#include <algorithm>

#include "App/AppInfo.hpp"
#include "App/DebugEnvironment.hpp"
#include "Net/UrlParts.hpp"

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
    if (served == mirror) {
        const auto now = clock_.date();
        std::lock_guard guard(lock_);
        mirrorFirstUntil_ = now + mirrorFirstPeriod;
    } else {
        std::lock_guard guard(lock_);
        mirrorFirstUntil_.reset();
    }
}

}  // namespace tolvex
