#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Cloud/AccountClient.hpp"
#include "Settings/SecretStorage.hpp"

namespace tolvex {

// One sign-out call: end `secret` (a session) at the account service base `service`.
struct ReleaseRequest {
    enum class Kind { session };

    Kind kind = Kind::session;
    std::string secret;
    std::string service;

    // AccountClient::signOut with the secret as the session and no device.
    ReleaseAnswer send(std::stop_token stop = {}) const;

    friend bool operator==(const ReleaseRequest&, const ReleaseRequest&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const ReleaseRequest& releaseRequest);

// One queued sign-out. Stored with whole seconds, so an entry read back equals only entries also read back.
struct PendingRelease {
    using Kind = ReleaseRequest::Kind;

    Kind kind = Kind::session;
    std::string secret;
    std::string service;  // the account service base that issued the session
    std::chrono::system_clock::time_point since;

    ReleaseRequest request() const { return {kind, secret, service}; }

    friend bool operator==(const PendingRelease&, const PendingRelease&) = default;
};

std::ostream& operator<<(std::ostream& out, const PendingRelease& pendingRelease);

// The outbox of sign-outs that could not reach the account service: kept in the secret storage under the name
// "pending" as a JSON list, sent again by retry() until the service answers, the entry is older than 90 days, or
// everything is removed. A list left in an older file is read and merged, never written: credentials never go
// to a file. A list that could not be read is never overwritten: what is added meanwhile is held for this run and
// stored with the next list read whole. Only removeAll reports a failure. Every read-modify-write holds the
// outbox's lock; no request is sent while it is held.
class PendingReleases {
public:
    static constexpr std::chrono::seconds keep{90 * 86400};  // how long a queued sign-out lives
    static constexpr std::string_view pendingEntry = "pending";

    // Asked for every entry of a pass, in list order.
    using Sender = std::function<ReleaseAnswer(const ReleaseRequest&)>;

    // `secrets` null: nothing can be stored. `file`: the older list, read only. Nothing is read at creation.
    PendingReleases(std::shared_ptr<SecretStorage> secrets, std::optional<std::filesystem::path> file);

    // The stored list: the secret storage's, then the file's entries not already in it, then those held for this
    // run.
    std::vector<PendingRelease> all();

    // Queues `release` at the end, replacing every entry with the same kind and secret.
    void add(const PendingRelease& release);

    // Empties the outbox: the secret storage's item and the file go. False when the item could not be deleted
    // (a locked keychain): its list stays and is read again.
    bool removeAll();

    // One pass: entries of another service are left alone; an entry older than `keep` at `now` is dropped
    // unsent; the others go to `send` one at a time. Unreachable ends the pass and keeps this entry and the rest;
    // done and refused remove the entry. The pass works on the list as it was when it began.
    void retry(std::string_view service, std::chrono::system_clock::time_point now, const Sender& send);

private:
    // `whole` false when the secret storage could not be read: `list` then lacks what it holds.
    struct Listing {
        std::vector<PendingRelease> list;
        bool whole = true;
    };

    Listing read() const;
    bool write(const std::vector<PendingRelease>& list) const;  // true when stored (when empty: when deleted)
    void deleteFile() const;
    void remove(const PendingRelease& release);

    const std::shared_ptr<SecretStorage> secrets_;
    const std::optional<std::filesystem::path> file_;
    std::mutex lock_;
    std::vector<PendingRelease> unsaved_;  // added while the stored list could not be read
};

// The stored form of the outbox: a JSON array of {"kind", "secret", "service", "since"} with whole seconds in UTC.
namespace PendingReleaseFormat {

std::optional<std::string> encode(const std::vector<PendingRelease>& list);
// None when any entry lacks a key, has another kind, or a "since" that is not a date-time with whole seconds.
std::optional<std::vector<PendingRelease>> decode(std::string_view text);

}  // namespace PendingReleaseFormat

}  // namespace tolvex
