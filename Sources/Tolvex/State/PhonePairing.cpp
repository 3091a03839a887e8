#include "State/PhonePairing.hpp"

#include "State/AccountSession.hpp"
#include "State/AppState.hpp"
#include "State/BuildIdentity.hpp"

namespace tolvex {

PhonePairing::PhonePairing(AppState& state, AccountSession& session)
    : state_(state), session_(session), calls_(MainQueue::shared()) {}

// --- The pairing loop ---

void PhonePairing::pairWhileShown(std::stop_token stop) {
    ++pairShown_;
    pairRound(std::make_shared<Loop>(Loop{std::move(stop), state_.records().clock().date(), 0}));
}

bool PhonePairing::pairingEnds(const Loop& loop) const {
    return loop.stop.stop_requested() || state_.account().signedIn().has_value();
}

void PhonePairing::endPairing() { --pairShown_; }

void PhonePairing::pairRound(const LoopPtr& loop) {
    if (pairingEnds(*loop)) {
        endPairing();
        return;
    }
    const auto& code = state_.account().pairCode();
    const auto expires = code ? code->expiresAt() : std::nullopt;
    if (expires && *expires >= state_.records().clock().date() + expiryMargin) {
        poll(loop);
        return;
    }
    calls_.run([start = state_.services().pairStart,
                service = AppState::serviceURL()](std::stop_token stop) { return start(service, stop); },
               [this, loop](const PairingClient::Started& started) {
                   if (!started.code) {
                       state_.account().setPairFailed(true, started.kind == PairingClient::Started::Kind::unreachable);
                       calls_.after(state_.records().clock(), failedWait, loop->stop,
                                    [this, loop] { pairRound(loop); });
                       return;
                   }
                   state_.account().setPairFailed(false);
                   state_.account().pairCode.set(started.code);
                   poll(loop);
               });
}

void PhonePairing::poll(const LoopPtr& loop) {
    calls_.after(state_.records().clock(), pollWait, loop->stop, [this, loop] {
        if (pairingEnds(*loop) || !state_.account().pairCode()) {
            endPairing();
            return;
        }
        calls_.run([pollCall = state_.services().pairPoll, token = state_.account().pairCode()->poll,
                    version = BuildIdentity::version(), service = AppState::serviceURL()](
                       std::stop_token stop) { return pollCall(token, version, service, stop); },
                   [this, loop](const PairingClient::Polled& answer) { pairAnswered(loop, answer); });
    });
}

void PhonePairing::pairAnswered(const LoopPtr& loop, const PairingClient::Polled& answer) {
    switch (answer.kind) {
        case PairingClient::Polled::Kind::waiting:
        case PairingClient::Polled::Kind::unreachable:
            pairRound(loop);
            return;
        case PairingClient::Polled::Kind::expired:
            state_.account().pairCode.set(std::nullopt);
            pairRound(loop);
            return;
        case PairingClient::Polled::Kind::paired:
            // The sign-in finishes even when the view goes meanwhile.
            session_.signInByPairing(*answer.grant, [this] {
                state_.account().pairCode.set(std::nullopt);
                endPairing();
            });
            return;
    }
}

// --- The link watch ---

void PhonePairing::watchLink(double every, std::stop_token stop) {
    linkRound(std::make_shared<Loop>(Loop{std::move(stop), state_.records().clock().date(), every}));
}

void PhonePairing::linkRound(const LoopPtr& loop) {
    const auto& account = state_.account().signedIn();
    if (loop->stop.stop_requested() || !account || account->session == AccountStore::inKeychain) return;
    calls_.run([linked = state_.services().pairLinked, session = account->session,
                service = AppState::serviceURL()](std::stop_token stop) { return linked(session, service, stop); },
               [this, loop, asked = account->session](const PairingClient::Link& answer) {
                   const auto& now = state_.account().signedIn();
                   if (answer.kind == PairingClient::Link::Kind::signedOut && now && now->session == asked) {
                       session_.refreshFromAccount(true);
                       return;
                   }
                   const bool slower = state_.records().clock().date() - loop->started >= linkSlowerAfter;
                   const auto wait =
                       std::chrono::duration<double>(slower ? loop->every * linkSlowerFactor : loop->every);
                   calls_.after(state_.records().clock(), std::chrono::duration_cast<Clock::Duration>(wait), loop->stop,
                                [this, loop] { linkRound(loop); });
               });
}

}  // namespace tolvex
