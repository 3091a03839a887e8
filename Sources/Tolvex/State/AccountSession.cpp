#include "State/AccountSession.hpp"

#include <variant>

#include "App/AppInfo.hpp"
#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "Localization/UILanguage.hpp"
#include "Net/UrlParts.hpp"
#include "State/AppState.hpp"
#include "State/BuildIdentity.hpp"
#include "State/ReleaseOutbox.hpp"
#include "State/SettingsSection.hpp"

namespace tolvex {

namespace {

bool isMarker(const std::string& session) { return session == AccountStore::inKeychain; }

}  // namespace

AccountSession::AccountSession(AppState& state, std::shared_ptr<AccountStore> store,
                               std::shared_ptr<PendingReleases> releases, ReleaseOutbox& outbox)
    : state_(state),
      store_(std::move(store)),
      releases_(std::move(releases)),
      outbox_(outbox),
      calls_(MainQueue::shared()) {}

// --- Signing in ---

void AccountSession::signInWithAccount() {
    const auto request = AccountSignIn::makeRequest();
    if (accountRequest_) {
        accountRequestsBefore_.push_back(*accountRequest_);
        if (accountRequestsBefore_.size() > requestsKept)
            accountRequestsBefore_.erase(accountRequestsBefore_.begin(),
                                         accountRequestsBefore_.end() - static_cast<std::ptrdiff_t>(requestsKept));
    }
    accountRequest_ = request;
    state_.account().result.set(AccountResult::waiting());
    const auto page = AccountSignIn::pageURL(BuildIdentity::site(), request, rawValue(state_.ui().t().locale()));
    if (!page) return;
    // With no browser to take it, the page is offered to be opened by hand, while this sign-in is still the one
    // waited for.
    state_.services().openInBrowser(
        *page, [this, alive = std::weak_ptr<int>(alive_), state = request.state, page = *page](bool opened) {
            if (opened || alive.expired() || !accountRequest_ || accountRequest_->state != state) return;
            debugLog(
                "account", [] { return std::string("no browser could be opened for the sign-in page"); }, true);
            state_.account().result.set(AccountResult::waiting(page));
        });
}

void AccountSession::cancelSignIn() {
    // A callback that still comes finds nothing pending, and says so.
    accountRequest_.reset();
    accountRequestsBefore_.clear();
    state_.account().result.set(std::nullopt);
}

void AccountSession::openAccountPage() const {
    const std::string language(rawValue(state_.ui().t().locale()));
    const std::string path = AppInfo::siteLanguages.contains(language) ? "/" + language + "/account" : "/account";
    const std::string address = BuildIdentity::site() + path;
    if (UrlParts::parse(address)) state_.services().open(address);
}

void AccountSession::finishAccountSignIn(const std::string& url) {
    const auto callback = AccountSignIn::parse(url);
    if (!callback) return;
    std::vector<AccountSignIn::Request> pending;
    if (accountRequest_) pending.push_back(*accountRequest_);
    pending.insert(pending.end(), accountRequestsBefore_.begin(), accountRequestsBefore_.end());
    const auto answering = AccountSignIn::answering(callback->state, pending);
    if (answering.kind == AccountSignIn::Answering::Kind::ignore) return;
    if (answering.kind == AccountSignIn::Answering::Kind::unknown) {
        state_.account().result.set(AccountResult::failed(AccountResult::Failure::notStarted));
        showAccountPage();
        return;
    }
    accountRequest_.reset();
    accountRequestsBefore_.clear();
    showAccountPage();
    calls_.run(
        [exchange = state_.services().accountExchange, store = store_, releases = releases_, code = callback->code,
         verifier = answering.request->verifier, version = BuildIdentity::version(), service = AppState::serviceURL(),
         now = state_.records().clock().date()](std::stop_token stop) -> std::variant<Adopted, AccountResult::Failure> {
            const auto exchanged = exchange(code, verifier, version, service, stop);
            if (exchanged.kind == AccountClient::Exchanged::Kind::unreachable)
                return AccountResult::Failure::unreachable;
            // A grant without a session signs nobody in: nothing could be saved.
            if (!exchanged.grant || !exchanged.grant->session) return AccountResult::Failure::refused;
            return adopt(*store, *releases, *exchanged.grant, service, now);
        },
        [this](const std::variant<Adopted, AccountResult::Failure>& outcome) {
            if (const auto* failure = std::get_if<AccountResult::Failure>(&outcome)) {
                const bool unreachable = *failure == AccountResult::Failure::unreachable;
                debugLog(
                    "account",
                    [unreachable] {
                        return std::string("the sign-in code exchange ") +
                               (unreachable ? "got no answer" : "was refused");
                    },
                    true);
                state_.account().result.set(AccountResult::failed(*failure));
                return;
            }
            publish(std::get<Adopted>(outcome));
        });
}

void AccountSession::signInByPairing(const AccountGrant& grant, Done done) {
    if (!grant.session) {
        if (done) done();
        return;
    }
    calls_.run([store = store_, releases = releases_, grant, service = AppState::serviceURL(),
                now = state_.records().clock().date()](
                   std::stop_token) { return adopt(*store, *releases, grant, service, now); },
               [this, done = std::move(done)](const Adopted& adopted) {
                   publish(adopted);
                   if (done) done();
               });
}

AccountSession::Adopted AccountSession::adopt(AccountStore& store, PendingReleases& releases, const AccountGrant& grant,
                                              const std::string& service, std::chrono::system_clock::time_point now) {
    Adopted adopted;
    const std::string& session = *grant.session;
    // The session this one replaces is ended on the service, unless the keyring could not give it.
    if (const auto stored = store.account(); stored && stored->session != session) {
        store.forget();
        if (!isMarker(stored->session)) {
            queueRelease(releases, stored->session, service, now);
            adopted.queuedReplaced = true;
        }
    }
    adopted.account = AccountStore::Account{grant.email, session, std::nullopt};
    store.save(*adopted.account);
    return adopted;
}

void AccountSession::queueRelease(PendingReleases& releases, const std::string& secret, const std::string& service,
                                  std::chrono::system_clock::time_point now) {
    releases.add({PendingRelease::Kind::session, secret, service, now});
}

void AccountSession::publish(const Adopted& adopted) {
    state_.account().setSignedIn(adopted.account);
    state_.account().result.set(AccountResult::done(adopted.account->email));
    if (adopted.queuedReplaced) outbox_.send();
}

void AccountSession::showAccountPage() const {
    state_.workspace().openSettings(SettingsSection::account, std::nullopt);
    state_.links().mainWindowOpener();
}

// --- Refreshing ---

void AccountSession::refreshFromAccount(bool force, Done done) {
    const auto& account = state_.account().signedIn();
    if (!account || accountRefreshing_ || DebugEnvironment::value("TOLVEX_ACCOUNT")) {
        if (done) done();
        return;
    }
    if (!isMarker(account->session)) {
        refreshWith(account->session, force, std::move(done));
        return;
    }
    // The keyring could not give the session at start: it may now.
    accountRefreshing_ = true;
    calls_.run([store = store_](std::stop_token) { return store->account(); },
               [this, force, done = std::move(done)](const std::optional<AccountStore::Account>& reread) {
                   accountRefreshing_ = false;
                   if (!reread) {
                       state_.account().setSignedIn(std::nullopt);
                       if (done) done();
                       return;
                   }
                   if (!isMarker(reread->session)) state_.account().setSignedIn(reread);
                   refreshWith(reread->session, force, done);
               });
}

void AccountSession::refreshWith(const std::string& session, bool force, Done done) {
    if (!force && state_.records().clock().date() < lastAccountGrants_ + refreshEvery) {
        if (done) done();
        return;
    }
    accountRefreshing_ = true;
    calls_.run(
        [grants = state_.services().accountGrants, session, version = BuildIdentity::version(),
         service = AppState::serviceURL()](std::stop_token stop) { return grants(session, version, service, stop); },
        [this, session, done = std::move(done)](const AccountRefresh& answer) { applyRefresh(session, answer, done); });
}

void AccountSession::applyRefresh(const std::string& asked, const AccountRefresh& answer, Done done) {
    const auto account = state_.account().signedIn();
    // An answer about a session that is no longer the signed-in one changes nothing.
    if (!account || account->session != asked) {
        endRefresh(done);
        return;
    }
    switch (answer.kind) {
        case AccountRefresh::Kind::unreachable:
            endRefresh(done);
            return;
        case AccountRefresh::Kind::signedOut:
            calls_.run([store = store_](std::stop_token) { return store->forget(); },
                       [this, done](bool) {
                           state_.account().setSignedIn(std::nullopt);
                           endRefresh(done);
                       });
            return;
        case AccountRefresh::Kind::granted:
            lastAccountGrants_ = state_.records().clock().date();
            if (answer.grant->email == account->email) {
                endRefresh(done);
                return;
            }
            const AccountStore::Account renamed{answer.grant->email, asked, std::nullopt};
            calls_.run(
                [store = store_, renamed](std::stop_token) {
                    store->save(renamed);
                    return true;
                },
                [this, renamed, done](bool) {
                    state_.account().setSignedIn(renamed);
                    endRefresh(done);
                });
            return;
    }
}

void AccountSession::endRefresh(const Done& done) {
    accountRefreshing_ = false;
    outbox_.send();
    if (done) done();
}

// --- Signing out ---

void AccountSession::signOutOfAccount(Done done) {
    const auto account = state_.account().signedIn();
    if (!account) {
        if (done) done();
        return;
    }
    // Signed out here before any call to the keyring or the service.
    state_.account().setSignedIn(std::nullopt);
    state_.account().result.set(std::nullopt);
    calls_.run(
        [store = store_, releases = releases_, signOut = state_.services().accountSignOut, session = account->session,
         service = AppState::serviceURL(), now = state_.records().clock().date()](std::stop_token stop) mutable {
            if (isMarker(session)) {
                if (const auto reread = store->account()) session = reread->session;
            }
            store->forget();
            if (isMarker(session)) return true;
            if (signOut(session, service, stop) == ReleaseAnswer::unreachable)
                queueRelease(*releases, session, service, now);
            return true;
        },
        [done = std::move(done)](bool) {
            if (done) done();
        });
}

}  // namespace tolvex
