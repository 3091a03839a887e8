/*
 * Sends the account service's requests as single blocking POSTs and folds whatever comes back into
 * small result values. Each call resolves its address from the service base, builds a JSON body,
 * posts it with the session, and then judges transport, status and body. The code exchange and the
 * refresh hand a 200 body to AccountGrant::decode, while sign-out leaves the reading to
 * ReleaseAnswers::of. The refresh and the sign-out send nothing for the keychain marker, which
 * only stands in for a credential and would mean nothing to the service.
 */
#include "Cloud/AccountClient.hpp"

#include <ostream>
#include <utility>

#include "App/CpuArchitecture.hpp"
#include "Cloud/ServiceCall.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex {

namespace ReleaseAnswers {

bool answered(ReleaseAnswer answer) { return answer != ReleaseAnswer::unreachable; }

ReleaseAnswer of(std::optional<int> status, const std::optional<std::string>& body) {
    if (!status) return ReleaseAnswer::unreachable;
    // The body is judged before the status, so a 200 with an HTML page, such as a network's login
    // page gives, does not pass for a finished sign-out. An absent body skips this check and
    // leaves the decision to the status.
    if (body && !ServiceCall::jsonObject(*body)) return ReleaseAnswer::unreachable;
    if (*status >= 200 && *status <= 299) return ReleaseAnswer::done;
    // Must come before the 4xx range, which would otherwise turn a passing rate limit into a final
    // refusal.
    if (*status == 429) return ReleaseAnswer::unreachable;
    if (*status >= 400 && *status <= 499) return ReleaseAnswer::refused;
    return ReleaseAnswer::unreachable;
}

}  // namespace ReleaseAnswers

namespace AccountClient {

Exchanged exchange(const std::string& code, const std::string& verifier, const std::string& device,
                   const std::optional<std::string>& version, const std::optional<std::string>& session,
                   std::string_view service, std::stop_token stop) {
    // Each inner pair starts with a string, so the JSON library builds an object from the list and
    // not an array.
    nlohmann::json body{{"code", code},
                        {"verifier", verifier},
                        {"device", device},
                        {"choose", true},
                        {"arch", CpuArchitectures::reported()}};
    // An unknown version leaves the key out instead of sending null.
    if (version) body["version"] = *version;
    const auto text = ServiceCall::serialised(body);
    const auto address = ServiceCall::address(service, "/account/app/exchange");
    if (!text || !address) return {Exchanged::Kind::unreachable, std::nullopt};
    const auto answer = ServiceCall::post(*address, text, session, exchangeTimeout, std::move(stop));
    if (!answer) return {Exchanged::Kind::unreachable, std::nullopt};
    // Any other status is a refusal here, a 503 included; grants below reads the same 503 as
    // unreachable.
    if (answer->response.status != 200) return {Exchanged::Kind::refused, std::nullopt};
    // With exceptions switched off, malformed text parses to a discarded value. Decode finds no
    // keys in it and gives none, so a broken 200 ends as refused.
    auto grant = AccountGrant::decode(nlohmann::json::parse(answer->body, nullptr, false));
    if (!grant) return {Exchanged::Kind::refused, std::nullopt};
    return {Exchanged::Kind::granted, std::move(grant)};
}

AccountRefresh grants(const std::string& session, const std::optional<std::string>& device,
                      const std::optional<std::string>& version, std::string_view service, std::stop_token stop) {
    if (session == AccountStore::inKeychain) return AccountRefresh::unreachable();
    const auto address = ServiceCall::address(service, "/account/app/grants");
    if (!address) return AccountRefresh::unreachable();
    nlohmann::json body{{"arch", CpuArchitectures::reported()}};
    if (version) body["version"] = *version;
    if (device) body["device"] = *device;
    const auto answer =
        ServiceCall::post(*address, ServiceCall::serialised(body), session, grantsTimeout, std::move(stop));
    if (!answer) return AccountRefresh::unreachable();
    // Only 401 ends the sign-in. A 403 or a 500 falls through to unreachable, so trouble on the
    // service does not sign the user out.
    if (answer->response.status == 401) return AccountRefresh::signedOut();
    if (answer->response.status != 200) return AccountRefresh::unreachable();
    auto grant = AccountGrant::decode(nlohmann::json::parse(answer->body, nullptr, false));
    // A 200 that does not read as a grant says nothing about the session, so it counts as
    // unreachable and not as signed out.
    return grant ? AccountRefresh::granted(std::move(*grant)) : AccountRefresh::unreachable();
}

ReleaseAnswer signOut(const std::string& session, const std::optional<std::string>& device, std::string_view service,
                      std::stop_token stop) {
    const auto address = ServiceCall::address(service, "/account/app/logout");
    // Refused is final for the caller: trying again with the same marker or address could not send
    // anything either.
    if (session == AccountStore::inKeychain || !address) return ReleaseAnswer::refused;
    // An explicit object, because a default JSON value is null and would be sent as "null" instead
    // of "{}" when there is no device.
    auto body = nlohmann::json::object();
    if (device) body["device"] = *device;
    const auto answer =
        ServiceCall::post(*address, ServiceCall::serialised(body), session, signOutTimeout, std::move(stop));
    if (!answer) return ReleaseAnswer::unreachable;
    return ReleaseAnswers::of(answer->response.status, answer->body);
}

}  // namespace AccountClient

namespace ServiceDates {

std::optional<std::chrono::system_clock::time_point> date(std::string_view text) {
    // The two forms are tried in turn: "10:00:00.25Z" is meant for the first attempt, "10:00:00Z"
    // for the second.
    if (auto date = InternetDate::parse(text, true)) return date;
    return InternetDate::parse(text, false);
}

}  // namespace ServiceDates

std::ostream& operator<<(std::ostream& out, ReleaseAnswer releaseAnswer) {
    switch (releaseAnswer) {
        case ReleaseAnswer::done:
            return out << "done";
        case ReleaseAnswer::refused:
            return out << "refused";
        case ReleaseAnswer::unreachable:
            return out << "unreachable";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; its number is
    // printed.
    return out << "ReleaseAnswer " << int(releaseAnswer);
}

}  // namespace tolvex

namespace tolvex::AccountClient {

std::ostream& operator<<(std::ostream& out, const Exchanged& exchanged) {
    return FieldPrinter(out)("kind", exchanged.kind)("grant", exchanged.grant).done();
}

std::ostream& operator<<(std::ostream& out, Exchanged::Kind kind) {
    switch (kind) {
        case Exchanged::Kind::granted:
            return out << "granted";
        case Exchanged::Kind::refused:
            return out << "refused";
        case Exchanged::Kind::unreachable:
            return out << "unreachable";
    }
    return out << "Exchanged::Kind " << int(kind);
}

}  // namespace tolvex::AccountClient
