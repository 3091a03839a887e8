/*
 * Converts grants and their linked devices to and from JSON and prints them. Reading is strict and
 * throws, and decode is the boundary where those throws become an empty result. A grant's device
 * list is read through the PairedComputer overload, so one bad device fails the whole grant.
 */
#include "Cloud/AccountGrant.hpp"

#include <ostream>

#include "Text/FieldPrinter.hpp"

namespace tolvex {

void to_json(nlohmann::json& json, const PairedComputer& computer) {
    json = {
        {"id", computer.id}, {"label", computer.label}, {"platform", computer.platform}, {"created", computer.created}};
}

void from_json(const nlohmann::json& json, PairedComputer& computer) {
    // A missing key throws in at, a mistyped one in get. Fields are assigned in turn, so when
    // "platform" is missing, id and label have already changed.
    computer.id = json.at("id").get<std::string>();
    computer.label = json.at("label").get<std::string>();
    computer.platform = json.at("platform").get<std::string>();
    computer.created = json.at("created").get<std::string>();
}

void to_json(nlohmann::json& json, const AccountGrant& grant) {
    json = {{"email", grant.email}};
    if (grant.session) json["session"] = *grant.session;
    if (grant.paired) json["paired"] = *grant.paired;
}

void from_json(const nlohmann::json& json, AccountGrant& grant) {
    grant.email = json.at("email").get<std::string>();
    // Cleared first, so that a reused target does not keep an earlier session or device list when
    // the key is absent.
    grant.session.reset();
    grant.paired.reset();
    // Null counts as absent; a value of another type, such as a number, throws.
    if (const auto session = json.find("session"); session != json.end() && !session->is_null())
        grant.session = session->get<std::string>();
    if (const auto paired = json.find("paired"); paired != json.end() && !paired->is_null())
        grant.paired = paired->get<std::vector<PairedComputer>>();
}

std::optional<AccountGrant> AccountGrant::decode(const nlohmann::json& json) {
    try {
        // Fills a fresh grant through from_json, so a failure halfway leaves no partial result.
        // Only JSON errors are caught.
        return json.get<AccountGrant>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The session is a secret: whether one is given, and its length.
std::ostream& operator<<(std::ostream& out, const AccountGrant& accountGrant) {
    // Kept optional so that no session prints differently from an empty one, which has 0 bytes.
    const auto sessionBytes = accountGrant.session ? std::optional(accountGrant.session->size()) : std::nullopt;
    return FieldPrinter(out)("email", accountGrant.email)("session bytes", sessionBytes)("paired", accountGrant.paired)
        .done();
}

std::ostream& operator<<(std::ostream& out, const PairedComputer& pairedComputer) {
    return FieldPrinter(out)("id", pairedComputer.id)("label", pairedComputer.label)(
               "platform", pairedComputer.platform)("created", pairedComputer.created)
        .done();
}

}  // namespace tolvex
