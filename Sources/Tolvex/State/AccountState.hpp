#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Cloud/AccountStore.hpp"
#include "Cloud/PairingClient.hpp"
#include "Cloud/PendingReleases.hpp"
#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Kit/Base/Observed.hpp"
#include "State/AccountOperations.hpp"
#include "State/AccountResult.hpp"
#include "State/ReleaseOutbox.hpp"

namespace tolvex {

class AccountSession;
class AppState;
class PhonePairing;

// The cloud account as the app keeps it: the signed-in account, how the last sign-in and the last pairing-code
// request went, the stores of the account and of the sign-outs still to send, the browser and phone sign-ins, and
// the operations the views call. Every cloud request follows the signed-in account. Main thread only.
class AccountState {
public:
    // How the last pairing-code request went.
    struct PairStatus {
        bool failed = false;
        // Whether the failed request got no answer at all (no connection), rather than a refusal.
        bool offline = false;
        bool operator==(const PairStatus&) const = default;
    };

    // What the role is built from.
    struct Parts {
        // The state that the session and the pairing publish on, and whose services, clock and texts they use.
        AppState& state;
        // The keyring stores of the sign-outs still to send and of the account; null: none across starts.
        std::shared_ptr<SecretStorage> releaseSecrets;
        std::shared_ptr<SecretStorage> accountSecrets;
        std::filesystem::path support;  // where their files lie
        ReleaseOutbox::Sender sendRelease;
        std::function<std::string()> service;  // the account service's base
        Clock& clock;
        std::shared_ptr<MainQueue> main;
    };

    // Builds the stores, the outbox, the session and the pairing in that order, then reads the stored account (a
    // development build's TOLVEX_ACCOUNT replaces it) and points the cloud requests at it.
    explicit AccountState(const Parts& parts);
    ~AccountState();
    AccountState(const AccountState&) = delete;
    AccountState& operator=(const AccountState&) = delete;

    // The signed-in account; written through setSignedIn().
    Observed<std::optional<AccountStore::Account>> signedIn;
    // Stores the account, told only on a change; the cloud requests follow it before anyone is told.
    void setSignedIn(std::optional<AccountStore::Account> account);
    // The outcome of the last sign-in.
    Observed<std::optional<AccountResult>> result;
    // The pairing code shown for a phone to scan.
    Observed<std::optional<PairingClient::Code>> pairCode;
    // How the last code request went; written through setPairFailed().
    Observed<PairStatus> pairStatus;
    // Stores the request's outcome, told only on a change; `offline` counts only for a failure.
    void setPairFailed(bool failed, bool offline = false);

    AccountOperations operations;

    PendingReleases& pendingReleases() const { return *pendingReleases_; }
    AccountStore& store() const { return *store_; }
    ReleaseOutbox& releaseOutbox() const { return *releaseOutbox_; }
    AccountSession& session() const { return *session_; }
    PhonePairing& phonePairing() const { return *phonePairing_; }

private:
    void fillOperations();
    void shareCloudAccess(const std::optional<AccountStore::Account>& account) const;

    const std::function<std::string()> service_;
    std::shared_ptr<PendingReleases> pendingReleases_;
    std::shared_ptr<AccountStore> store_;
    std::unique_ptr<ReleaseOutbox> releaseOutbox_;
    std::unique_ptr<AccountSession> session_;
    // Last, so that it goes first: its loops use the session.
    std::unique_ptr<PhonePairing> phonePairing_;
};

}  // namespace tolvex
