#include "support/FakeCloud.hpp"

#include <algorithm>
#include <chrono>
#include <set>

#include "Cloud/AccountSignIn.hpp"
#include "Cloud/Crypto.hpp"
#include "Foundation/HTTP.hpp"
#include "Storage/InternetDate.hpp"

namespace tolvex::test {

namespace {

using json = nlohmann::json;

constexpr const char* modelPrefix = "/model/v1";
constexpr const char* marker = "keychain";

// How one body key is checked.
enum class Kind { text, device, arch, isTrue };

struct Field {
    const char* name;
    Kind kind;
    bool required;
};

// The body keys each endpoint takes; any other key is a problem.
const std::map<std::string, std::vector<Field>>& contracts() {
    static const std::map<std::string, std::vector<Field>> table{
        {"/account/app/exchange",
         {{"code", Kind::text, true},
          {"verifier", Kind::text, true},
          {"device", Kind::device, true},
          {"choose", Kind::isTrue, true},
          {"arch", Kind::arch, true},
          {"version", Kind::text, false}}},
        {"/account/app/grants",
         {{"arch", Kind::arch, true}, {"version", Kind::text, false}, {"device", Kind::device, false}}},
        {"/account/app/logout", {{"device", Kind::device, false}}},
        {"/account/app/linked", {}},
        {"/pair/start", {{"device", Kind::device, true}, {"label", Kind::text, true}, {"arch", Kind::arch, true}}},
        {"/pair/poll",
         {{"poll", Kind::text, true},
          {"device", Kind::device, true},
          {"arch", Kind::arch, true},
          {"choose", Kind::isTrue, true},
          {"version", Kind::text, false}}},
        {"/pair/peek", {{"code", Kind::text, true}}},
        {"/pair/approve", {{"code", Kind::text, true}}},
        {"/pair/unlink", {{"id", Kind::text, true}}},
    };
    return table;
}

bool isDevice(const json& value) {
    if (!value.is_string()) return false;
    const auto text = value.get<std::string>();
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool fits(const json& value, Kind kind) {
    switch (kind) {
        case Kind::text: return value.is_string();
        case Kind::device: return isDevice(value);
        case Kind::arch:
            return value.is_string() &&
                   std::set<std::string>{"arm64", "x86_64", "arm64-rosetta"}.contains(value.get<std::string>());
        case Kind::isTrue: return value.is_boolean() && value.get<bool>();
    }
    return false;
}

bool isBase64url(const std::string& text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_';
           });
}

// A random token of the base64url alphabet: 43 characters from 32 bytes, 32 from 24.
std::string token(std::size_t bytes) { return AccountSignIn::base64url(crypto::randomBytes(bytes)); }

std::string inTenMinutes() {
    return InternetDate::format(std::chrono::system_clock::now() + std::chrono::minutes(10), true);
}

json failure(const std::string& message) { return {{"error", {{"message", message}}}}; }

}  // namespace

FakeCloud::FakeCloud() {
    route("/account/app/exchange", Auth::optional, [this](const auto&, const json& body) { return exchange(body); });
    route("/account/app/grants", Auth::session,
          [this](const httplib::Request& request, const json&) { return grants(*sessionOf(request)); });
    route("/account/app/logout", Auth::session,
          [this](const httplib::Request& request, const json&) { return logout(*sessionOf(request)); });
    route("/account/app/linked", Auth::session,
          [this](const httplib::Request& request, const json&) { return accountLinked(*sessionOf(request)); });
    route("/pair/start", Auth::none, [this](const auto&, const json& body) { return pairStart(body); });
    route("/pair/poll", Auth::none, [this](const auto&, const json& body) { return pairPoll(body); });
    route("/pair/peek", Auth::session, [this](const httplib::Request& request, const json& body) {
        return pairCode(*sessionOf(request), body, false);
    });
    route("/pair/approve", Auth::session, [this](const httplib::Request& request, const json& body) {
        return pairCode(*sessionOf(request), body, true);
    });
    route("/pair/unlink", Auth::session,
          [this](const httplib::Request& request, const json& body) { return pairUnlink(*sessionOf(request), body); });

    for (const auto* path : {"/updates.json", "/app/updates.json"}) {
        server_.on("GET", path,
                   [this, path = std::string(path)](const httplib::Request& request, httplib::Response& response) {
                       if (auto handler = scripted(path)) return (*handler)(request, response);
                       if (request.get_header_value("Accept") != "application/json") {
                           const auto answer =
                               problem(path, "the feed is asked for without \"Accept: application/json\"");
                           response.status = answer.status;
                           return response.set_content(answer.body.dump(), "application/json");
                       }
                       std::lock_guard lock(mutex_);
                       response.status = feedStatus_;
                       response.set_content(feedBody_, "application/json");
                   });
    }

    server_.on("GET", std::string(modelPrefix) + "/models",
               [this](const httplib::Request& request, httplib::Response& response) {
                   if (auto handler = scripted(std::string(modelPrefix) + "/models"))
                       return (*handler)(request, response);
                   response.status = sessionOf(request) ? 200 : 401;
                   response.set_content(sessionOf(request) ? R"({"data":[]})" : failure("invalid pass").dump(),
                                        "application/json");
               });
}

FakeCloud::~FakeCloud() { HTTP::shared().renewSession(); }

std::vector<RecordedRequest> FakeCloud::requests(const std::string& path) const {
    auto all = server_.requests();
    std::erase_if(all, [&](const RecordedRequest& request) { return request.path != path; });
    return all;
}

std::vector<std::string> FakeCloud::problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

std::string FakeCloud::addSession(const std::string& email) {
    std::lock_guard lock(mutex_);
    return newSession(email);
}

bool FakeCloud::isActive(const std::string& session) const {
    std::lock_guard lock(mutex_);
    return sessions_.contains(session);
}

void FakeCloud::endSession(const std::string& session) {
    std::lock_guard lock(mutex_);
    sessions_.erase(session);
}

std::vector<json> FakeCloud::linked(const std::string& email) const {
    std::lock_guard lock(mutex_);
    const auto account = accounts_.find(email);
    return account == accounts_.end() ? std::vector<json>{} : account->second.linked;
}

std::optional<std::string> FakeCloud::signIn(const std::string& pageAddress, const std::string& email) {
    auto refuse = [&](const std::string& what) -> std::optional<std::string> {
        problem("/account", what + ": " + pageAddress);
        return std::nullopt;
    };
    if (!pageAddress.starts_with(base() + "/")) return refuse("the account page is not on this site");
    const auto rest = pageAddress.substr(base().size());
    const auto question = rest.find('?');
    const auto path = rest.substr(0, question);
    const bool languagePath = path.size() == 11 && path.ends_with("/account") && path[0] == '/';
    if (question == std::string::npos || (path != "/account" && !languagePath))
        return refuse("the account page has another path");

    std::vector<std::pair<std::string, std::string>> items;
    std::string query = rest.substr(question + 1);
    for (std::size_t start = 0; start <= query.size();) {
        const auto end = std::min(query.find('&', start), query.size());
        const auto item = query.substr(start, end - start);
        const auto equals = item.find('=');
        items.emplace_back(item.substr(0, equals), equals == std::string::npos ? "" : item.substr(equals + 1));
        start = end + 1;
    }
    if (items.size() < 3 || items.size() > 4 || items[0] != std::pair<std::string, std::string>{"app", "1"} ||
        items[1].first != "state" || items[2].first != "challenge" ||
        (items.size() == 4 && items[3].first != "platform"))
        return refuse("the account page's query is not app=1, state, challenge (and platform)");
    if (!isBase64url(items[1].second, 22) || !isBase64url(items[2].second, 43))
        return refuse("the state or the challenge has the wrong form");

    std::lock_guard lock(mutex_);
    const auto code = token(32);
    signInCodes_[code] = {items[2].second, email};
    return "tolvex://account?code=" + code + "&state=" + items[1].second;
}

void FakeCloud::expirePairings() {
    std::lock_guard lock(mutex_);
    for (auto& [poll, pairing] : pairings_) pairing.expired = true;
}

void FakeCloud::setFeed(int status, std::string body) {
    std::lock_guard lock(mutex_);
    feedStatus_ = status;
    feedBody_ = std::move(body);
}

void FakeCloud::onModel(const std::string& method, const std::string& path, Handler handler) {
    const auto fullPath = std::string(modelPrefix) + path;
    server_.on(
        method, fullPath,
        [this, fullPath, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            if (auto scriptedHandler = scripted(fullPath)) return (*scriptedHandler)(request, response);
            if (!sessionOf(request)) {
                response.status = 401;
                return response.set_content(failure("invalid pass").dump(), "application/json");
            }
            const auto feature = request.get_header_value("X-Tolvex-Feature");
            const std::set<std::string> features{"interpreter", "translate", "assist", "dictation",
                                                 "interpreter-extra"};
            const auto attempt = request.get_header_value("X-Tolvex-Try");
            const auto slash = attempt.find('/');
            bool attemptFits =
                slash != std::string::npos && slash > 0 && slash + 1 < attempt.size() &&
                std::all_of(attempt.begin(), attempt.end(), [](char c) { return c == '/' || (c >= '0' && c <= '9'); });
            if (attemptFits) {
                const int n = std::stoi(attempt.substr(0, slash));
                const int of = std::stoi(attempt.substr(slash + 1));
                attemptFits = n >= 1 && n <= of && std::to_string(n) + "/" + std::to_string(of) == attempt;
            }
            if (!features.contains(feature) || !attemptFits) {
                const auto answer =
                    problem(fullPath, "tags X-Tolvex-Feature \"" + feature + "\", X-Tolvex-Try \"" + attempt + "\"");
                response.status = answer.status;
                return response.set_content(answer.body.dump(), "application/json");
            }
            handler(request, response);
        });
}

void FakeCloud::answerNext(const std::string& path, int status, std::string body, int times, httplib::Headers headers) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i)
        scripted_[path].push_back(ScriptedHttpServer::reply(status, body, headers, "application/json"));
}

void FakeCloud::cutNext(const std::string& path, int times) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i)
        scripted_[path].push_back(ScriptedHttpServer::chunked(
            200, {Chunk{"{\"email\":"}}, ScriptedHttpServer::BodyEnd::cut, {}, "application/json"));
}

void FakeCloud::route(const std::string& path, Auth auth, Route handle) {
    auto handler = [this, path, auth, handle = std::move(handle)](const httplib::Request& request,
                                                                  httplib::Response& response) {
        if (auto scriptedHandler = scripted(path)) return (*scriptedHandler)(request, response);
        const auto answer = [&]() -> Answer {
            if (request.method != "POST") return problem(path, request.method + " instead of POST");
            if (request.get_header_value("Content-Type") != "application/json")
                return problem(path, "Content-Type \"" + request.get_header_value("Content-Type") + "\"");
            const auto body = json::parse(request.body, nullptr, false);
            if (!body.is_object()) return problem(path, "a body that is not a JSON object: " + request.body);
            if (auto what = bodyProblem(path, body); !what.empty()) return problem(path, what);
            const auto authorization = request.get_header_value("Authorization");
            if (authorization == std::string("Bearer ") + marker) return problem(path, "the keychain marker as bearer");
            if (auth == Auth::none && !authorization.empty())
                return problem(path, "a session on a call that takes none");
            if (auth == Auth::session && !sessionOf(request)) return {401, failure("unknown session")};
            return handle(request, body);
        }();
        response.status = answer.status;
        response.set_content(answer.body.dump(), "application/json");
    };
    server_.on("POST", path, handler);
    server_.on("GET", path, handler);
}

std::optional<FakeCloud::Handler> FakeCloud::scripted(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto queue = scripted_.find(path);
    if (queue == scripted_.end() || queue->second.empty()) return std::nullopt;
    auto handler = std::move(queue->second.front());
    queue->second.pop_front();
    return handler;
}

FakeCloud::Answer FakeCloud::problem(const std::string& path, const std::string& what) {
    std::lock_guard lock(mutex_);
    problems_.push_back(path + ": " + what);
    return {400, failure(what)};
}

std::string FakeCloud::bodyProblem(const std::string& path, const json& body) const {
    const auto& fields = contracts().at(path);
    for (const auto& field : fields) {
        const auto value = body.find(field.name);
        if (value == body.end()) {
            if (field.required) return std::string("no \"") + field.name + "\" in " + body.dump();
        } else if (!fits(*value, field.kind)) {
            return std::string("a bad \"") + field.name + "\" in " + body.dump();
        }
    }
    for (const auto& [key, value] : body.items())
        if (std::none_of(fields.begin(), fields.end(), [&](const Field& field) { return key == field.name; }))
            return "an unexpected \"" + key + "\" in " + body.dump();
    return {};
}

std::optional<std::string> FakeCloud::sessionOf(const httplib::Request& request) const {
    const auto authorization = request.get_header_value("Authorization");
    if (!authorization.starts_with("Bearer ")) return std::nullopt;
    auto session = authorization.substr(7);
    std::lock_guard lock(mutex_);
    if (!sessions_.contains(session)) return std::nullopt;
    return session;
}

FakeCloud::Answer FakeCloud::exchange(const json& body) {
    std::lock_guard lock(mutex_);
    const auto code = signInCodes_.find(body["code"].get<std::string>());
    if (code == signInCodes_.end()) return {400, failure("unknown code")};
    const auto signIn = code->second;
    signInCodes_.erase(code);  // a code is good for one exchange, right or wrong
    if (AccountSignIn::challenge(body["verifier"].get<std::string>()) != signIn.challenge)
        return {400, failure("the verifier does not fit the challenge")};
    const auto session = newSession(signIn.email);
    return {200, {{"email", signIn.email}, {"session", session}, {"paired", accounts_[signIn.email].linked}}};
}

FakeCloud::Answer FakeCloud::grants(const std::string& session) {
    std::lock_guard lock(mutex_);
    const auto& account = accounts_[sessions_.at(session)];
    return {200, {{"email", account.email}, {"paired", account.linked}}};
}

FakeCloud::Answer FakeCloud::logout(const std::string& session) {
    std::lock_guard lock(mutex_);
    sessions_.erase(session);
    return {200, json::object()};
}

FakeCloud::Answer FakeCloud::pairStart(const json& body) {
    std::lock_guard lock(mutex_);
    const auto poll = "poll-" + std::to_string(++counter_) + "-" + token(12);
    const auto code = token(24);
    pairings_[poll] = {code, body["device"].get<std::string>(), body["label"].get<std::string>(), std::nullopt};
    return {200, {{"code", code}, {"poll", poll}, {"url", base() + "/pair#" + code}, {"expires", inTenMinutes()}}};
}

FakeCloud::Answer FakeCloud::pairPoll(const json& body) {
    std::lock_guard lock(mutex_);
    const auto found = pairings_.find(body["poll"].get<std::string>());
    if (found == pairings_.end()) return {404, failure("unknown poll token")};
    auto& pairing = found->second;
    if (pairing.device != body["device"]) return {403, failure("another device polls this code")};
    if (pairing.expired || pairing.claimed) return {200, {{"status", "expired"}}};
    if (!pairing.approvedBy) return {200, {{"status", "waiting"}}};
    pairing.claimed = true;
    const auto& email = *pairing.approvedBy;
    const auto session = newSession(email);
    return {200, {{"status", "paired"}, {"email", email}, {"session", session}, {"paired", accounts_[email].linked}}};
}

FakeCloud::Answer FakeCloud::pairCode(const std::string& session, const json& body, bool approve) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(pairings_.begin(), pairings_.end(),
                                    [&](const auto& entry) { return entry.second.code == body["code"]; });
    if (found == pairings_.end()) return {404, failure("unknown code")};
    auto& pairing = found->second;
    if (pairing.expired || pairing.claimed) return {410, failure("the code has expired")};
    const json computer{{"label", pairing.label}, {"platform", "linux"}};
    if (approve && !pairing.approvedBy) {
        const auto& email = sessions_.at(session);
        pairing.approvedBy = email;
        accounts_[email].linked.push_back({{"id", "device-" + std::to_string(++counter_)},
                                           {"label", pairing.label},
                                           {"platform", "linux"},
                                           {"created", InternetDate::format(std::chrono::system_clock::now(), true)}});
    }
    return {200, computer};
}

FakeCloud::Answer FakeCloud::accountLinked(const std::string& session) {
    std::lock_guard lock(mutex_);
    return {200, {{"paired", accounts_[sessions_.at(session)].linked}}};
}

FakeCloud::Answer FakeCloud::pairUnlink(const std::string& session, const json& body) {
    std::lock_guard lock(mutex_);
    auto& linked = accounts_[sessions_.at(session)].linked;
    const auto removed = std::erase_if(linked, [&](const json& computer) { return computer["id"] == body["id"]; });
    if (removed == 0) return {404, failure("no such device")};
    return {200, json::object()};
}

std::string FakeCloud::newSession(const std::string& email) {
    auto& account = accounts_[email];
    account.email = email;
    const auto session = "session-" + std::to_string(++counter_) + "-" + token(24);
    sessions_[session] = email;
    return session;
}

}  // namespace tolvex::test
