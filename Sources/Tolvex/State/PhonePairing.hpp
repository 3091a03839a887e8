#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>

#include "Cloud/PairingClient.hpp"
#include "Concurrency/MainCalls.hpp"

namespace tolvex {

class AccountSession;
class AppState;

// Signing in by phone: while a view shows the pairing code, a loop keeps AccountState::pairCode current, polls the
// pairing service and signs in with the account the phone approves. While a view shows the signed-in account, a
// watch asks now and then whether this computer is still linked, and refreshes the account when it is not. Every
// loop is a chain of steps on the main queue; its waits run on the state's clock and its calls on workers, and it
// ends at its next check once its stop is requested. Main thread only.
class PhonePairing {
public:
    static constexpr std::chrono::seconds expiryMargin{10};  // a code expiring sooner is replaced
    static constexpr std::chrono::seconds pollWait{2};       // before each poll
    static constexpr std::chrono::seconds failedWait{15};    // after a failed code request
    static constexpr std::chrono::seconds linkSlowerAfter{120};
    static constexpr int linkSlowerFactor = 10;

    PhonePairing(AppState& state, AccountSession& session);

    // Runs the pairing loop until `stop`, a signed-in account or the approval.
    void pairWhileShown(std::stop_token stop);
    // Checks the link at once and then every `every` seconds (ten times as long after two minutes), until `stop`,
    // the account's going, a session the keyring could not give, or the refresh that a lost link starts.
    void watchLink(double every, std::stop_token stop);

    // Pairing loops running now.
    std::int64_t pairShown() const { return pairShown_; }

private:
    struct Loop {
        std::stop_token stop;
        std::chrono::system_clock::time_point started;
        double every = 0;  // the link watch's base wait
    };
    using LoopPtr = std::shared_ptr<Loop>;

    void pairRound(const LoopPtr& loop);
    void poll(const LoopPtr& loop);
    void pairAnswered(const LoopPtr& loop, const PairingClient::Polled& answer);
    bool pairingEnds(const Loop& loop) const;
    void endPairing();
    void linkRound(const LoopPtr& loop);

    AppState& state_;
    AccountSession& session_;
    std::int64_t pairShown_ = 0;
    MainCalls calls_;  // last: let go of first
};

}  // namespace tolvex
