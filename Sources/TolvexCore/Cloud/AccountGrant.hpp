#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tolvex {

// One device linked to the cloud account, as the account service lists it; all four keys are required texts.
struct PairedComputer {
    std::string id;
    std::string label;
    std::string platform;
    std::string created;  // as the service writes it

    friend bool operator==(const PairedComputer&, const PairedComputer&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const PairedComputer& pairedComputer);

// What the account service grants this app after a sign-in, a refresh or a phone pairing. Read from a JSON
// object: "email" a required text, "session" and "paired" optional; other keys are ignored.
struct AccountGrant {
    std::string email;                   // empty for an account without e-mail
    std::optional<std::string> session;  // the bearer credential to use from now on, when given
    std::optional<std::vector<PairedComputer>> paired;

    bool isAnonymous() const { return email.empty(); }

    // None when the JSON is not a grant (a missing or mistyped key, a linked device missing one of its keys).
    static std::optional<AccountGrant> decode(const nlohmann::json& json);

    friend bool operator==(const AccountGrant&, const AccountGrant&) = default;
};

std::ostream& operator<<(std::ostream& out, const AccountGrant& accountGrant);

// Written with the same keys, absent fields left out. Reading throws nlohmann::json::exception on a bad object.
void to_json(nlohmann::json& json, const PairedComputer& computer);
void from_json(const nlohmann::json& json, PairedComputer& computer);
void to_json(nlohmann::json& json, const AccountGrant& grant);
void from_json(const nlohmann::json& json, AccountGrant& grant);

}  // namespace tolvex
