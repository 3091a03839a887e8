#pragma once

#include <string>
#include <utility>

namespace tolvex {

// The outcome of the last account sign-in, as the account views show it.
struct AccountResult {
    enum class Kind { done, waiting, failed };

    Kind kind = Kind::waiting;
    std::string email;  // for done

    static AccountResult done(std::string email) { return {Kind::done, std::move(email)}; }
    static AccountResult waiting() { return {Kind::waiting, {}}; }
    static AccountResult failed() { return {Kind::failed, {}}; }

    bool operator==(const AccountResult&) const = default;
};

}  // namespace tolvex
