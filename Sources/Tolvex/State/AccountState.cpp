#include "State/AccountState.hpp"

#include <string_view>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "Cloud/CloudAccess.hpp"
#include "State/AccountSession.hpp"
#include "State/PhonePairing.hpp"

namespace tolvex {

namespace {

// The session of an account that TOLVEX_ACCOUNT makes up: never a credential of the service.
constexpr std::string_view debugAccountSession = "debug-account-session";

}  // namespace

AccountState::AccountState(const Parts& parts)
    : service_(parts.service),
      pendingReleases_(std::make_shared<PendingReleases>(parts.releaseSecrets, parts.support / "pending-release.json")),
      store_(std::make_shared<AccountStore>(parts.accountSecrets, parts.support / "account.json", service_())),
      releaseOutbox_(
          std::make_unique<ReleaseOutbox>(pendingReleases_, parts.sendRelease, service_, parts.clock, parts.main)),
      session_(std::make_unique<AccountSession>(parts.state, store_, pendingReleases_, *releaseOutbox_)),
      phonePairing_(std::make_unique<PhonePairing>(parts.state, *session_)) {
    fillOperations();
    auto account = store_->account();
    if (const auto debugAccount = DebugEnvironment::value("TOLVEX_ACCOUNT")) {
        account.reset();
        if (!debugAccount->empty())
            account = AccountStore::Account{*debugAccount, std::string(debugAccountSession), std::nullopt};
    }
    signedIn.set(account);  // no one follows it yet
    shareCloudAccess(account);
}

AccountState::~AccountState() = default;

void AccountState::fillOperations() {
    operations.signInWithAccount = [this] { session_->signInWithAccount(); };
    operations.cancelSignIn = [this] { session_->cancelSignIn(); };
    operations.openAccountPage = [this] { session_->openAccountPage(); };
    operations.signOutOfAccount = [this](std::function<void()> finished) {
        session_->signOutOfAccount(std::move(finished));
    };
    operations.pairWhileShown = [this](std::stop_token stop) { phonePairing_->pairWhileShown(std::move(stop)); };
    operations.watchLink = [this](double every, std::stop_token stop) {
        phonePairing_->watchLink(every, std::move(stop));
    };
}

void AccountState::setSignedIn(std::optional<AccountStore::Account> account) {
    if (account == signedIn()) return;
    // The holder changes before anyone hears of the account, so what they start at once already uses it.
    shareCloudAccess(account);
    signedIn.set(std::move(account));
}

// Every cloud request takes its address and credential from the process-wide holder, so it follows the signed-in
// account: the model interface lies under the account's service, and the account's session is its credential. A
// session that stays in a keychain that cannot be read now is none.
void AccountState::shareCloudAccess(const std::optional<AccountStore::Account>& account) const {
    std::optional<std::string> pass;
    if (account && !account->session.empty() && account->session != AccountStore::inKeychain) pass = account->session;
    CloudAccess::set(account && account->service ? *account->service : service_(), pass);
}

void AccountState::setPairFailed(bool failed, bool offline) { pairStatus.set({failed, failed && offline}); }

}  // namespace tolvex
