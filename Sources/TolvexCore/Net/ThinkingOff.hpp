#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Net/HTTP.hpp"

namespace tolvex {

// How a service takes its reasoning switch: chat-completions body fields, or the body field "think".
enum class ThinkingKind { openai, ollama };

// A JSON object, handed between threads by value.
using SendableJSON = nlohmann::json;

// The additions to a chat request body that ask the service at `baseUrl` to answer `model` without reasoning,
// to be tried in order: from a switch that turns reasoning off to, last, the empty object (no addition).
std::vector<SendableJSON> thinkingOffVariants(ThinkingKind kind, std::string_view baseUrl, std::string_view model);

// Which variant each endpoint and model accepted last, for the life of the process.
class ThinkingCache {
public:
    static ThinkingCache& shared();

    // The request URL, "|", then the body's "model" member as text (empty when it has none).
    static std::string key(const std::string& url, const SendableJSON& body);

    std::optional<std::size_t> accepted(const std::string& key) const;
    void setAccepted(const std::string& key, std::size_t index);

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> accepted_;  // guarded by mutex_
};

// A streamed POST of `body` with the first of `variants` (not empty) that the endpoint accepts: its members
// replace the body's of the same name, and a status 400 to any but the last variant moves on to the next. It
// starts at the variant this endpoint and model accepted last and remembers the one a 2xx answers. Returns the
// lines and response of the last attempt whatever its status; failures of the transfer as HTTP::lines, and a
// body that cannot be serialised throws nlohmann::json's error. `firstByteTimeout` bounds each attempt's wait for
// the start of its answer.
HttpLines postWithThinkingOff(HTTP& http, const std::string& url, const HttpHeaders& headers, const SendableJSON& body,
                              const std::vector<SendableJSON>& variants, std::stop_token stop,
                              std::optional<std::chrono::duration<double>> firstByteTimeout = std::nullopt);

}  // namespace tolvex
