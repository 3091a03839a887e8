#pragma once

#include <string>
#include <utility>

namespace tolvex {

// The outcome of the last account sign-in, as the account views show it.
struct AccountResult {
    enum class Kind { done, waiting, failed };
    // Why a sign-in failed: the service refused the code, it could not be reached, or the browser's callback
    // answers no sign-in started here (already used, or from before a restart).
    enum class Failure { refused, unreachable, notStarted };

    Kind kind = Kind::waiting;
    std::string email;                   // for done
    Failure failure = Failure::refused;  // for failed
    std::string byHand;                  // for waiting: the sign-in page, when no browser could be opened for it

    static AccountResult done(std::string email) { return {Kind::done, std::move(email), {}, {}}; }
    static AccountResult waiting(std::string byHand = {}) { return {Kind::waiting, {}, {}, std::move(byHand)}; }
    static AccountResult failed(Failure failure) { return {Kind::failed, {}, failure, {}}; }

    bool operator==(const AccountResult&) const = default;
};

}  // namespace tolvex
