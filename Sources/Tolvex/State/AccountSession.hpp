#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Cloud/AccountGrant.hpp"
#include "Cloud/AccountSignIn.hpp"
#include "Cloud/AccountStore.hpp"
#include "Cloud/PendingReleases.hpp"
#include "Concurrency/MainCalls.hpp"

namespace tolvex {

class AppState;
class ReleaseOutbox;

// The app's side of the cloud account: the browser sign-in and its callback, the retirement of a session that a new
// one replaces, the refresh from the account service and the sign-out. It publishes the account and the sign-in's
// outcome on the app state; the keyring and the network are reached on workers, and every answer is applied on
// the main thread. Sign-in requests are kept in memory only: the current one and three before it. Main thread only.
class AccountSession {
public:
    using Done = std::function<void()>;
    static constexpr std::size_t requestsKept = 3;  // earlier requests whose callback is still taken
    static constexpr std::chrono::seconds refreshEvery{86'400};

    AccountSession(AppState& state, std::shared_ptr<AccountStore> store, std::shared_ptr<PendingReleases> releases,
                   ReleaseOutbox& outbox);

    // Opens the sign-in page of the site in the browser with a new request, and waits for its callback. When no
    // browser can be opened, the waiting result carries the page's address for the user to open by hand.
    void signInWithAccount();
    // Stops waiting for the browser: the pending requests go and the result is cleared.
    void cancelSignIn();
    // Opens the account's page of the site.
    void openAccountPage() const;
    // Completes a sign-in from a "tolvex://account" callback address; anything else is ignored.
    void finishAccountSignIn(const std::string& url);
    // Signs in with a grant that came through phone pairing; a grant without a session changes nothing. `done` runs
    // once the account is published (or nothing changed).
    void signInByPairing(const AccountGrant& grant, Done done);
    // Asks the service for the account's state; unless `force`, only a day after the last granted answer.
    void refreshFromAccount(bool force, Done done = {});
    // Signs out here at once, then on the service; a logout that cannot reach it waits in the outbox. `done` runs
    // once the service has answered or could not be reached.
    void signOutOfAccount(Done done);

    const std::optional<AccountSignIn::Request>& accountRequest() const { return accountRequest_; }
    const std::vector<AccountSignIn::Request>& accountRequestsBefore() const { return accountRequestsBefore_; }
    bool accountRefreshing() const { return accountRefreshing_; }
    std::chrono::system_clock::time_point lastAccountGrants() const { return lastAccountGrants_; }

private:
    // What signing in with a grant left behind: the account saved, and whether a replaced session was queued.
    struct Adopted {
        std::optional<AccountStore::Account> account;
        bool queuedReplaced = false;
    };
    // Retires the stored session unless it is `session`, then saves the account of the grant. Any thread.
    static Adopted adopt(AccountStore& store, PendingReleases& releases, const AccountGrant& grant,
                         const std::string& service, std::chrono::system_clock::time_point now);
    static void queueRelease(PendingReleases& releases, const std::string& secret, const std::string& service,
                             std::chrono::system_clock::time_point now);
    void publish(const Adopted& adopted);
    void showAccountPage() const;
    // The refresh from step `session` on: the service is asked with it.
    void refreshWith(const std::string& session, bool force, Done done);
    void applyRefresh(const std::string& asked, const AccountRefresh& answer, Done done);
    void endRefresh(const Done& done);

    AppState& state_;
    std::shared_ptr<AccountStore> store_;  // shared with the workers, which may outlive the session
    std::shared_ptr<PendingReleases> releases_;
    ReleaseOutbox& outbox_;
    std::optional<AccountSignIn::Request> accountRequest_;
    std::vector<AccountSignIn::Request> accountRequestsBefore_;  // oldest first
    bool accountRefreshing_ = false;
    std::chrono::system_clock::time_point lastAccountGrants_ = std::chrono::system_clock::time_point::min();
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // a browser's late answer finds it gone
    MainCalls calls_;                                        // last: let go of first
};

}  // namespace tolvex
