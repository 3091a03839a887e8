/*
 * Runs both sides of pairing as single HTTP posts: a new computer calls start and then poll with
 * the token it received, while a signed-in device calls peek and approve with the code. The calls
 * share send, which gives none when there is no answer to read, and each then maps the status and
 * body to its own result kind. peek and approve share one reading of the answer. code works
 * without the network and checks pasted text against a host set such as the one from siteHosts.
 */
#include "Cloud/PairingClient.hpp"

#include <algorithm>
#include <ostream>
#include <utility>

#include "App/AppInfo.hpp"
#include "App/CpuArchitecture.hpp"
#include "Cloud/AccountClient.hpp"
#include "Cloud/ServiceCall.hpp"
#include "Net/UrlParts.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Trim.hpp"

namespace tolvex::PairingClient {

namespace {

constexpr std::size_t codeLength = 32;

// Sends one pairing call; none when the address or body is unusable or nothing came back.
std::optional<HttpData> send(std::string_view service, std::string_view path, const nlohmann::json& body,
                             const std::optional<std::string>& session, std::chrono::seconds limit,
                             std::stop_token stop) {
    // Address and body are both checked before anything is sent, so a failure here looks the same
    // to callers as a service that did not answer.
    const auto address = ServiceCall::address(service, path);
    const auto text = ServiceCall::serialised(body);
    if (!address || !text) return std::nullopt;
    return ServiceCall::post(*address, text, session, limit, std::move(stop));
}

// A missing object, a missing key and a value that is not text all give an empty text, so callers
// need no checks of their own.
std::string textAt(const std::optional<nlohmann::json>& object, const char* key) {
    if (!object) return {};
    const auto value = object->find(key);
    return value != object->end() && value->is_string() ? value->get<std::string>() : std::string();
}

// The shared reading of the peek and approve answers: a computer on 200, else the kind for the status.
template <class Result>
Result codeAnswer(const std::optional<HttpData>& answer, typename Result::Kind found) {
    using Kind = typename Result::Kind;
    // Result must have a Kind with unknownCode, expired, signedOut and unreachable, and a computer
    // as its second member; `found` is the kind that differs between the callers.
    if (!answer) return {Kind::unreachable, std::nullopt};
    switch (answer->response.status) {
        case 200: {
            const auto object = ServiceCall::jsonObject(answer->body);
            // The status alone decides success: a 200 whose body is not a JSON object still gives
            // `found`, with an empty label and platform.
            return {found, Computer{textAt(object, "label"), textAt(object, "platform")}};
        }
        case 400:
        case 404:
            return {Kind::unknownCode, std::nullopt};
        case 401:
            return {Kind::signedOut, std::nullopt};
        case 410:
            return {Kind::expired, std::nullopt};
        // Other statuses, such as 500, count as unreachable, so they say nothing about the code or
        // the session.
        default:
            return {Kind::unreachable, std::nullopt};
    }
}

std::optional<std::string> lowercasedHost(std::string_view address) {
    const auto parts = UrlParts::parse(address);
    if (!parts || !parts->host || parts->host->empty()) return std::nullopt;
    return text::lowercased(*parts->host);
}

// Spelled out as ASCII ranges because std::isalnum depends on the locale and is undefined for
// negative char values.
bool isCodeCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

// Parsed anew on each call; the struct keeps the text as the service sent it, so writing it back
// to JSON does not alter it.
std::optional<std::chrono::system_clock::time_point> Code::expiresAt() const { return ServiceDates::date(expires); }

void to_json(nlohmann::json& json, const Code& code) {
    json = {{"code", code.code}, {"poll", code.poll}, {"url", code.url}, {"expires", code.expires}};
}

// at throws for a missing key and get for a value that is not text; start catches both and reports
// refused.
void from_json(const nlohmann::json& json, Code& code) {
    code.code = json.at("code").get<std::string>();
    code.poll = json.at("poll").get<std::string>();
    code.url = json.at("url").get<std::string>();
    code.expires = json.at("expires").get<std::string>();
}

const std::set<std::string>& siteHosts() {
    static const std::set<std::string> hosts = [] {
        std::set<std::string> found;
        // An address without a readable host is left out of the set. Hosts are stored in lower
        // case because code lower-cases a link's host before looking it up.
        for (const auto site : {AppInfo::website, AppInfo::devWebsite})
            if (auto host = lowercasedHost(site)) found.insert(std::move(*host));
        return found;
    }();
    return hosts;
}

// No session goes along, since the grant that signs this computer in comes only later, from poll.
Started start(const std::string& device, const std::string& label, std::string_view service, std::stop_token stop) {
    const nlohmann::json body{{"device", device}, {"label", label}, {"arch", CpuArchitectures::reported()}};
    const auto answer = send(service, "/pair/start", body, std::nullopt, timeout, std::move(stop));
    if (!answer) return {Started::Kind::unreachable, std::nullopt};
    if (answer->response.status != 200) return {Started::Kind::refused, std::nullopt};
    // The try covers both parsing the body and converting it, so broken JSON and a missing key end
    // alike as refused.
    try {
        return {Started::Kind::code, nlohmann::json::parse(answer->body).get<Code>()};
    } catch (const nlohmann::json::exception&) {
        return {Started::Kind::refused, std::nullopt};
    }
}

Polled poll(const std::string& poll, const std::string& device, const std::optional<std::string>& version,
            std::string_view service, std::stop_token stop) {
    nlohmann::json body{{"poll", poll}, {"device", device}, {"arch", CpuArchitectures::reported()}, {"choose", true}};
    // Without a version the key is left out of the body rather than sent as null.
    if (version) body["version"] = *version;
    const auto answer = send(service, "/pair/poll", body, std::nullopt, timeout, std::move(stop));
    // The service has forgotten the token (restarted, or the code is long gone): polling it again cannot succeed.
    if (answer && answer->response.status == 404) return {Polled::Kind::expired, std::nullopt};
    // The 404 has to be handled before this line, which would otherwise turn it into unreachable.
    if (!answer || answer->response.status != 200) return {Polled::Kind::unreachable, std::nullopt};
    const auto object = ServiceCall::jsonObject(answer->body);
    if (!object) return {Polled::Kind::unreachable, std::nullopt};
    const auto status = object->find("status");
    // An object without a text status ends the code as expired, as does an unknown status further
    // down, whereas a body that is no JSON object counts as unreachable.
    if (status == object->end() || !status->is_string()) return {Polled::Kind::expired, std::nullopt};
    if (*status == "waiting") return {Polled::Kind::waiting, std::nullopt};
    if (*status != "paired") return {Polled::Kind::expired, std::nullopt};
    auto grant = AccountGrant::decode(*object);
    // A paired answer is accepted only with a session, which keeps the rule that a paired result
    // carries one; otherwise the outcome is unreachable.
    if (!grant || !grant->session) return {Polled::Kind::unreachable, std::nullopt};
    return {Polled::Kind::paired, std::move(grant)};
}

Peeked peek(const std::string& code, const std::string& session, std::string_view service, std::stop_token stop) {
    // The nested braces build a JSON object with one key, {"code": "..."}, not an array.
    const auto answer = send(service, "/pair/peek", {{"code", code}}, session, timeout, std::move(stop));
    return codeAnswer<Peeked>(answer, Peeked::Kind::computer);
}

Approved approve(const std::string& code, const std::string& session, std::string_view service, std::stop_token stop) {
    const auto answer = send(service, "/pair/approve", {{"code", code}}, session, timeout, std::move(stop));
    return codeAnswer<Approved>(answer, Approved::Kind::linked);
}

Link linked(const std::string& session, std::string_view service, std::stop_token stop) {
    // The marker stands for a credential that cannot be read now. A 401 to a request sent in that
    // state would be reported as signedOut although the account may still be valid.
    if (session == AccountStore::inKeychain) return {Link::Kind::unreachable, {}};
    const auto answer =
        send(service, "/account/app/linked", nlohmann::json::object(), session, linkedTimeout, std::move(stop));
    if (!answer) return {Link::Kind::unreachable, {}};
    if (answer->response.status == 401) return {Link::Kind::signedOut, {}};
    if (answer->response.status != 200) return {Link::Kind::unreachable, {}};
    const auto object = ServiceCall::jsonObject(answer->body);
    if (!object) return {Link::Kind::unreachable, {}};
    const auto paired = object->find("paired");
    // A 200 with no "paired" key, or with null there, is a valid answer: linked with an empty
    // list.
    if (paired == object->end() || paired->is_null()) return {Link::Kind::linked, {}};
    try {
        // The list is taken whole or not at all: if the conversion throws, the result is
        // unreachable and no partial list is returned.
        return {Link::Kind::linked, paired->get<std::vector<PairedComputer>>()};
    } catch (const nlohmann::json::exception&) {
        return {Link::Kind::unreachable, {}};
    }
}

bool unlink(const std::string& id, const std::string& session, std::string_view service, std::stop_token stop) {
    const auto answer = send(service, "/pair/unlink", {{"id", id}}, session, timeout, std::move(stop));
    // No answer, a 401 and a server error all give false, so the caller cannot tell them apart.
    return answer && (answer->response.status == 200 || answer->response.status == 404);
}

std::optional<std::string> code(std::string_view text, const std::set<std::string>& hosts) {
    std::string candidate = text::trimmed(text);
    // None of these three characters can occur in a code, so finding one means that the text must
    // be read as a link.
    if (candidate.find_first_of("#:/") != std::string::npos) {
        const auto link = UrlParts::parse(candidate);
        // The order matters: the link and its host are tested before they are dereferenced.
        // `hosts` must hold lower-case names, or the lookup misses them.
        if (!link || link->scheme != "https" || !link->host || !hosts.contains(text::lowercased(*link->host)) ||
            link->user || link->password || link->port || link->query || link->path != "/pair" || !link->fragment)
            return std::nullopt;
        candidate = *link->fragment;
    }
    // A bare text and a link's fragment pass the same test, so a link ending in "/pair#" fails
    // here with a length of 0, and a code of 31 characters fails as well.
    if (candidate.size() != codeLength || !std::all_of(candidate.begin(), candidate.end(), isCodeCharacter))
        return std::nullopt;
    return candidate;
}

// Each call on the printer adds one named field, and done ends the form and gives the stream back
// for chaining.
std::ostream& operator<<(std::ostream& out, const Approved& approved) {
    return FieldPrinter(out)("kind", approved.kind)("computer", approved.computer).done();
}

std::ostream& operator<<(std::ostream& out, Approved::Kind kind) {
    switch (kind) {
        case Approved::Kind::linked:
            return out << "linked";
        case Approved::Kind::unknownCode:
            return out << "unknownCode";
        case Approved::Kind::expired:
            return out << "expired";
        case Approved::Kind::signedOut:
            return out << "signedOut";
        case Approved::Kind::unreachable:
            return out << "unreachable";
    }
    // Reached only by a value outside the enumerators, which is printed as its number so that a
    // failing test still shows it.
    return out << "Approved::Kind " << int(kind);
}

std::ostream& operator<<(std::ostream& out, const Code& code) {
    return FieldPrinter(out)("code", code.code)("poll", code.poll)("url", code.url)("expires", code.expires).done();
}

std::ostream& operator<<(std::ostream& out, const Link& link) {
    return FieldPrinter(out)("kind", link.kind)("computers", link.computers).done();
}

std::ostream& operator<<(std::ostream& out, Link::Kind kind) {
    switch (kind) {
        case Link::Kind::linked:
            return out << "linked";
        case Link::Kind::signedOut:
            return out << "signedOut";
        case Link::Kind::unreachable:
            return out << "unreachable";
    }
    return out << "Link::Kind " << int(kind);
}

std::ostream& operator<<(std::ostream& out, const Peeked& peeked) {
    return FieldPrinter(out)("kind", peeked.kind)("computer", peeked.computer).done();
}

std::ostream& operator<<(std::ostream& out, Peeked::Kind kind) {
    switch (kind) {
        case Peeked::Kind::computer:
            return out << "computer";
        case Peeked::Kind::unknownCode:
            return out << "unknownCode";
        case Peeked::Kind::expired:
            return out << "expired";
        case Peeked::Kind::signedOut:
            return out << "signedOut";
        case Peeked::Kind::unreachable:
            return out << "unreachable";
    }
    return out << "Peeked::Kind " << int(kind);
}

std::ostream& operator<<(std::ostream& out, const Polled& polled) {
    return FieldPrinter(out)("kind", polled.kind)("grant", polled.grant).done();
}

std::ostream& operator<<(std::ostream& out, Polled::Kind kind) {
    switch (kind) {
        case Polled::Kind::paired:
            return out << "paired";
        case Polled::Kind::waiting:
            return out << "waiting";
        case Polled::Kind::expired:
            return out << "expired";
        case Polled::Kind::unreachable:
            return out << "unreachable";
    }
    return out << "Polled::Kind " << int(kind);
}

std::ostream& operator<<(std::ostream& out, const Started& started) {
    return FieldPrinter(out)("kind", started.kind)("code", started.code).done();
}

std::ostream& operator<<(std::ostream& out, Started::Kind kind) {
    switch (kind) {
        case Started::Kind::code:
            return out << "code";
        case Started::Kind::refused:
            return out << "refused";
        case Started::Kind::unreachable:
            return out << "unreachable";
    }
    return out << "Started::Kind " << int(kind);
}

std::ostream& operator<<(std::ostream& out, const Computer& computer) {
    return FieldPrinter(out)("label", computer.label)("platform", computer.platform).done();
}

}  // namespace tolvex::PairingClient
