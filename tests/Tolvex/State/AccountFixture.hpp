#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Settings/MemorySecrets.hpp"
#include "State/AccountSession.hpp"
#include "State/PhonePairing.hpp"
#include "State/ReleaseOutbox.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex::test {

// What the account and pairing services were asked, each call as one line, and what they answer next. The calls
// come from workers; every member is guarded by one lock.
class RecordingCloud {
public:
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::size_t count(const std::string& prefix) const {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(
            std::ranges::count_if(calls_, [&](const std::string& call) { return call.starts_with(prefix); }));
    }

    // Answers, read when a call comes; an exchange without a grant and a start without a code are refusals.
    std::function<std::optional<AccountGrant>(const std::string& code)> exchange = [](const std::string&) {
        return std::nullopt;
    };
    std::function<AccountRefresh(const std::string& session)> grants = [](const std::string&) {
        return AccountRefresh::unreachable();
    };
    std::function<ReleaseAnswer(const std::string& session)> signOut = [](const std::string&) {
        return ReleaseAnswer::done;
    };
    std::function<ReleaseAnswer(const std::string& session)> release = [](const std::string&) {
        return ReleaseAnswer::done;
    };
    std::function<std::optional<PairingClient::Code>()> pairStart = [] { return std::nullopt; };
    std::function<PairingClient::Polled(const std::string& poll)> pairPoll = [](const std::string&) {
        return PairingClient::Polled{PairingClient::Polled::Kind::waiting, std::nullopt};
    };
    std::function<PairingClient::Link(const std::string& session)> pairLinked = [](const std::string&) {
        return PairingClient::Link{PairingClient::Link::Kind::linked, {}};
    };

    void install(AppServices& services) {
        services.accountExchange = [this](const std::string& code, const std::string& verifier, const std::string&,
                                          const std::string&, std::stop_token) {
            note("exchange " + code + " " + verifier);
            auto grant = exchange(code);
            using Kind = AccountClient::Exchanged::Kind;
            return AccountClient::Exchanged{grant ? Kind::granted : Kind::refused, std::move(grant)};
        };
        services.accountGrants = [this](const std::string& session, const std::string&, const std::string&,
                                        std::stop_token) {
            note("grants " + session);
            return grants(session);
        };
        services.accountSignOut = [this](const std::string& session, const std::string&, std::stop_token) {
            note("signOut " + session);
            return signOut(session);
        };
        services.sendRelease = [this](const ReleaseRequest& request, std::stop_token) {
            note("release " + request.secret);
            return release(request.secret);
        };
        services.pairStart = [this](const std::string&, std::stop_token) {
            note("pairStart");
            auto code = pairStart();
            using Kind = PairingClient::Started::Kind;
            return PairingClient::Started{code ? Kind::code : Kind::refused, std::move(code)};
        };
        services.pairPoll = [this](const std::string& poll, const std::string&, const std::string&, std::stop_token) {
            note("pairPoll " + poll);
            return pairPoll(poll);
        };
        services.pairLinked = [this](const std::string& session, const std::string&, std::stop_token) {
            note("pairLinked " + session);
            return pairLinked(session);
        };
    }

private:
    void note(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// A state over a real account store and outbox whose keyring is held in memory (and can be locked), with recording
// account services, a manual main queue and a manual clock.
class AccountFixture : public AppStateFixture {
protected:
    AccountFixture() {
        clock = &time;
        switches({});
    }

    AppEnvironment accountEnvironment() {
        auto environment = this->environment();
        environment.keychain = true;
        environment.secrets = [this](const std::optional<std::string>& service) {
            auto& store = keyrings[service.value_or("")];
            if (!store) store = std::make_shared<MemorySecrets>();
            return store;
        };
        cloud.install(environment.services);
        return environment;
    }
    // A new state; a signed-in state before it is let go of first, its keyring kept.
    void start() {
        state.reset();
        state = make(accountEnvironment());
    }

    MemorySecrets& keyring(std::string_view service) {
        auto& store = keyrings[std::string(service)];
        if (!store) store = std::make_shared<MemorySecrets>();
        return *store;
    }
    MemorySecrets& accountKeyring() { return keyring(KeychainSecrets::accountService); }

    // Serves the main queue until `condition` holds; false after `limit`.
    bool until(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (true) {
            main->drain();
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Runs `operation` with a completion and serves the main queue until it has run.
    bool completes(const std::function<void(std::function<void()>)>& operation) {
        auto finished = std::make_shared<bool>(false);
        operation([finished] { *finished = true; });
        return until([&] { return *finished; });
    }
    // Serves the main queue until the outbox has ended its passes.
    bool outboxIdle() {
        return until([&] { return !state->account().releaseOutbox().sending(); });
    }

    // Signs in as the store would have it at a start: the account in the store, then a state over it.
    void signedInAtStart(const std::string& email, const std::string& session) {
        AccountStore(std::shared_ptr<SecretStorage>(&accountKeyring(), [](SecretStorage*) {}),
                     support() / "account.json", AppState::serviceURL())
            .save({email, session, std::nullopt});
        start();
    }

    std::vector<PendingRelease> queued() { return state->account().pendingReleases().all(); }

    ManualClock time;
    RecordingCloud cloud;
    std::map<std::string, std::shared_ptr<MemorySecrets>> keyrings;
    std::unique_ptr<CountingState> state;
};

}  // namespace tolvex::test
