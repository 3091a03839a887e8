/*
 * Supplies the steps of a browser sign-in in the order they are used. makeRequest draws the state
 * and the verifier, and pageURL sends the state and a hash of the verifier to the account page.
 * When the browser calls back, parse extracts the code and state, and answering finds the pending
 * request with that state, whose verifier the code exchange then needs. Nothing is remembered
 * between calls except a constant pattern.
 */
#include "Cloud/AccountSignIn.hpp"

#include <ostream>

#include "App/AppInfo.hpp"
#include "Files/Crypto.hpp"
#include "Net/UrlParts.hpp"
#include "Text/Base64.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Regex.hpp"

namespace tolvex::AccountSignIn {

namespace {

constexpr std::size_t stateBytes = 16;
// Base64url turns 3 bytes into 4 characters: 30 of the 32 bytes give 40, and the last 2 give 3
// more, 43 in all.
constexpr std::size_t verifierBytes = 32;

// The value of the first item named `name`, when it has one.
std::optional<std::string> firstValue(const std::vector<QueryItem>& items, std::string_view name) {
    // The first item with the name decides, even when it has no value: "code=a&code=b" gives "a".
    for (const auto& [itemName, value] : items)
        if (itemName == name) return value;
    return std::nullopt;
}

}  // namespace

// The qualification is needed: a plain challenge would find this member and not the free function.
std::string Request::challenge() const { return AccountSignIn::challenge(verifier); }

Request makeRequest() {
    auto state = base64url(crypto::randomBytes(stateBytes));
    auto verifier = base64url(crypto::randomBytes(verifierBytes));
    return {std::move(state), std::move(verifier)};
}

// The hash covers the verifier's text as it stands, not the random bytes it encodes, so the
// service can repeat it on the text it gets in the exchange.
std::string challenge(std::string_view verifier) { return base64url(crypto::sha256(verifier)); }

std::string base64url(std::string_view bytes) { return text::encodeBase64URL(bytes); }

std::optional<std::string> pageURL(std::string_view site, const Request& request, std::string_view language,
                                   const std::optional<std::string>& platform) {
    // A language the site does not have falls back to the plain path, so the caller's text enters
    // the path only when it is a listed language.
    const std::string path =
        AppInfo::siteLanguages.contains(language) ? "/" + std::string(language) + "/account" : "/account";
    auto parts = UrlParts::parse(joinedAddress(site, path));
    if (!parts) return std::nullopt;
    // Only the challenge goes into the address. The verifier stays out, because an address can end
    // up in the browser's history.
    std::vector<QueryItem> items{{"app", "1"}, {"state", request.state}, {"challenge", request.challenge()}};
    if (platform) items.emplace_back("platform", *platform);
    parts->setQueryItems(items);
    return parts->text();
}

std::optional<Callback> parse(std::string_view address) {
    // Built once, on the first call; the language makes that initialisation thread-safe.
    static const text::Regex codeForm(R"(^[\w-]{43}$)");
    const auto parts = UrlParts::parse(address);
    if (!parts || parts->scheme != AppInfo::urlScheme || parts->host != "account") return std::nullopt;
    const auto items = parts->queryItems();
    if (items.empty()) return std::nullopt;
    auto code = firstValue(items, "code");
    auto state = firstValue(items, "state");
    // Both values are required and the code must fit the pattern as a whole, so a malformed
    // callback never gets as far as the pending requests.
    if (!code || !codeForm.matches(*code) || !state || state->empty()) return std::nullopt;
    return Callback{std::move(*code), std::move(*state)};
}

Answering answering(std::string_view state, const std::vector<Request>& pending) {
    // Tested first, since the loop alone could not tell the two misses apart: state "x" with
    // nothing pending is unknown, but with only "y" pending it is ignore.
    if (pending.empty()) return {Answering::Kind::unknown, std::nullopt};
    // The match is returned as a copy, so it stays valid when the caller clears its pending list.
    for (const auto& request : pending)
        if (request.state == state) return {Answering::Kind::request, request};
    return {Answering::Kind::ignore, std::nullopt};
}

std::ostream& operator<<(std::ostream& out, const Answering& answering) {
    return FieldPrinter(out)("kind", answering.kind)("request", answering.request).done();
}

std::ostream& operator<<(std::ostream& out, Answering::Kind kind) {
    switch (kind) {
        case Answering::Kind::request:
            return out << "request";
        case Answering::Kind::ignore:
            return out << "ignore";
        case Answering::Kind::unknown:
            return out << "unknown";
    }
    return out << "Answering::Kind " << int(kind);
}

std::ostream& operator<<(std::ostream& out, const Request& request) {
    // The verifier proves the sign-in to the service: its length only.
    return FieldPrinter(out)("state", request.state)("verifier bytes", request.verifier.size()).done();
}

// The code buys a session: its length only.
std::ostream& operator<<(std::ostream& out, const Callback& callback) {
    return FieldPrinter(out)("code bytes", callback.code.size())("state", callback.state).done();
}

}  // namespace tolvex::AccountSignIn
