#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace tolvex::platform {

// The items of one service in the desktop's Secret Service (gnome-keyring, KWallet and the like,
// through libsecret): one item per account, each holding a text. Every call opens its own session
// with the service, so a service that starts or comes back later is found by the next call;
// nothing is cached and any thread may call. A locked item is unlocked the way the service does it
// (usually by asking the user for the keyring's password); when that fails, the call fails.
// No call blocks longer than callLimit: a service that does not answer by then (frozen, or waiting
// for a prompt nobody answers) counts as unreachable, the prompt is dismissed and nothing is written.
// After such a call, the next ones give up within a second while the service still does not answer.
class SecretServiceStore {
public:
    enum class Status { found, missing, unreachable };

    static constexpr std::chrono::seconds callLimit{5};

    struct Read {
        Status status = Status::missing;
        std::string text;  // the item's text when found
    };

    explicit SecretServiceStore(std::string service);

    const std::string& service() const { return service_; }

    // found with the text; missing when no item of the account exists (locked items included in
    // the search) or its data is not UTF-8 text; unreachable when the service cannot be asked or
    // a matching item stays locked.
    Read read(const std::string& account) const;

    // Every item's account and text; items whose data is not UTF-8 text are left out. Absent when
    // the service cannot be asked or an item of the service stays locked.
    std::optional<std::map<std::string, std::string>> readAll() const;

    // Creates the item of the account in the default collection, or replaces the existing one in a
    // single call, so a failed write leaves the old text in place. True when stored.
    bool write(const std::string& account, const std::string& text, const std::string& label) const;

    // Deletes the account's item; true when no such item is left (also when there was none), false when the
    // service could not be asked or an item stays, locked for instance. Locked items are unlocked the way
    // the service does it, asked once; what stays locked is left in place.
    bool erase(const std::string& account) const;
    // Deletes every item of the service, answering as erase does.
    bool eraseAll() const;

private:
    std::string service_;
};

}  // namespace tolvex::platform
