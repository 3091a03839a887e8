#include "Cloud/ServiceCall.hpp"

#include "Cloud/AccountStore.hpp"
#include "Net/AuthHeaders.hpp"
#include "Net/HTTP.hpp"
#include "Net/UrlParts.hpp"

namespace tolvex::ServiceCall {

std::optional<std::string> address(std::string_view service, std::string_view path) {
    auto text = joinedAddress(service, path);
    if (!UrlParts::isWebAddress(text)) return std::nullopt;
    return text;
}

std::optional<std::string> serialised(const nlohmann::json& body) {
    try {
        return body.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<HttpData> post(const std::string& address, const std::optional<std::string>& body,
                             const std::optional<std::string>& session, std::chrono::seconds timeout,
                             std::stop_token stop) {
    // authHeaders keeps the session off plain http to hosts outside this computer and its network.
    const bool usable = session && *session != AccountStore::inKeychain;
    const HttpRequest request{.url = address,
                              .method = "POST",
                              .headers = authHeaders(usable ? *session : std::string(), address),
                              .body = body.value_or(""),
                              .timeout = timeout};
    try {
        return HTTP::shared().data(request, std::move(stop));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<nlohmann::json> jsonObject(std::string_view body) {
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    return json;
}

}  // namespace tolvex::ServiceCall
