#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/Clock.hpp"

namespace tolvex {

// Where model files come from: the model hub, at addresses pinned to a commit, and the public site's mirror of the
// same files. Turns a hub address into its mirror address and decides which of the two a download asks first: the
// hub, except for 1800 seconds after the hub failed an attempt or the mirror had to serve a file that the hub failed.
// That memory lives as long as the object and, once keepIn() names a file, also in that file, so that a start soon
// after does not spend its first attempts on a hub that did not answer. Any thread may call.
class ModelMirror {
public:
    // The model hub that the app downloads from.
    static constexpr std::string_view hubScheme = "https";
    static constexpr std::string_view hubHost = "huggingface.co";
    static constexpr std::string_view hubBase = "https://huggingface.co/";
    // The host put in place of the hub's when TOLVEX_MODEL_PRIMARY is "down": it never resolves.
    static constexpr std::string_view unreachableHost = "huggingface.invalid";
    static constexpr std::chrono::seconds mirrorFirstPeriod{1800};

    // `scheme` and `host` are the hub's: only addresses with exactly these have a mirror address. `clock` gives
    // the time of remember() and must outlive this.
    explicit ModelMirror(std::string scheme = std::string(hubScheme), std::string host = std::string(hubHost),
                         Clock& clock = Clock::real());
    ModelMirror(const ModelMirror&) = delete;
    ModelMirror& operator=(const ModelMirror&) = delete;

    // The process-wide instance for the real hub, created on first use.
    static ModelMirror& shared();

    // The built-in mirror base: the public site followed by "/models".
    static std::string base();

    // TOLVEX_MODEL_MIRROR from the debug environment as it stands (an empty value counts), else base().
    static std::string mirrorBase();

    // Exactly 40 characters, each 0-9 or a-f.
    static bool isCommit(std::string_view text);

    // The addresses to try for one file: the hub address alone when it has no mirror address (with mirrorBase()),
    // else the hub and the mirror, the mirror first while a mirror-first period runs at `now`. With
    // TOLVEX_MODEL_PRIMARY exactly "down" the hub address that goes into the list has an unreachable host.
    std::vector<std::string> sources(const std::string& hub, Clock::Date now) const;

    // The mirror address of a hub address of the form <scheme>://<host>/owner/name/resolve/<commit>/<file path>:
    // the base without "/" at either end, then "/owner/name/<commit>/<file path>". None for any other form (a
    // segment that is empty, "." or ".."; a branch name for the commit) or when the result does not parse.
    std::optional<std::string> address(const std::string& hub, std::string_view base) const;

    // Called after an address served a file, unless it was the mirror as the first in the list: the mirror starts a
    // mirror-first period from now, anything else ends it.
    void remember(std::string_view served, std::string_view mirror);

    // Called when an attempt at `failed`, ahead of the mirror in the list, failed: unless that was the mirror, the
    // mirror comes first for a period from now.
    void missed(std::string_view failed, std::string_view mirror);

    // Keeps the memory in `file` too: takes a period that runs now from it (a file that is missing, longer than a
    // few bytes or not as written here counts as none) and writes every change there, privately and atomically.
    void keepIn(std::filesystem::path file);

private:
    void keep(std::optional<Clock::Date> until);

    const std::string scheme_;
    const std::string host_;
    Clock& clock_;
    mutable std::mutex lock_;
    std::optional<Clock::Date> mirrorFirstUntil_;  // guarded by lock_
    std::optional<std::filesystem::path> file_;    // guarded by lock_
};

}  // namespace tolvex
