#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Net/HttpSession.hpp"

// One call of the account service as the account and pairing clients send it: a POST of a compact JSON object
// on the shared HTTP session. Nothing here throws.
namespace tolvex::ServiceCall {

// `service` without its leading and trailing "/", then `path`; none unless that is an http or https address with
// a host.
std::optional<std::string> address(std::string_view service, std::string_view path);

// The compact JSON text of `body`; none when it cannot be written (a text that is not UTF-8).
std::optional<std::string> serialised(const nlohmann::json& body);

// Sends the POST with "Content-Type: application/json", the time limit, `body` when given, and
// "Authorization: Bearer <session>" when a session is given that is not the keychain marker (over plain http only
// to a local host). The answer whatever its status; none when the transfer fails or `stop` is requested.
std::optional<HttpData> post(const std::string& address, const std::optional<std::string>& body,
                             const std::optional<std::string>& session, std::chrono::seconds timeout,
                             std::stop_token stop);

// The body as a JSON object; none for anything else.
std::optional<nlohmann::json> jsonObject(std::string_view body);

}  // namespace tolvex::ServiceCall
