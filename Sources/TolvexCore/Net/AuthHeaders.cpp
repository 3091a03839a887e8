#include "Net/AuthHeaders.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>
#include <utility>

#include "Net/NetworkErrors.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

using ParsedUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> part(const ParsedUrl& url, CURLUPart which) {
    char* value = nullptr;
    if (curl_url_get(url.get(), which, &value, 0) != CURLUE_OK || !value) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

bool isIPv4(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

bool isIPv6(const std::string& host) {
    in6_addr address{};
    return inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

bool isLocalIPv4(const std::string& address) {
    static const text::Regex sharedAddressSpace(R"(^100\.(6[4-9]|[7-9]\d|1[01]\d|12[0-7])\.)");  // 100.64/10
    return address.starts_with("127.") || NetworkErrors::isPrivateHost(address) || sharedAddressSpace.search(address);
}

bool isLocalIPv6(const std::string& address) {
    return address == "::1" || address.starts_with("fe80:") || address.starts_with("fd");
}

bool hasLocalSuffix(std::string_view name) {
    for (std::string_view suffix : {".local", ".lan", ".home", ".internal", ".home.arpa"})
        if (name.ends_with(suffix)) return true;
    return false;
}

struct Target {
    std::string scheme;  // lower-cased
    std::string host;
};

// Where libcurl sends a request for `url`: it guesses "http" for a URL without a scheme and writes numeric hosts
// ("127.1", "2130706433") in dotted form. Nothing when it cannot read the URL, which it then cannot send either.
std::optional<Target> targetOf(const std::string& url) {
    ParsedUrl parsed(curl_url(), &curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(),
                                CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    auto scheme = part(parsed, CURLUPART_SCHEME);
    auto host = part(parsed, CURLUPART_HOST);
    if (!scheme || !host) return std::nullopt;
    return Target{text::lowercased(*scheme), std::move(*host)};
}

}  // namespace

HttpHeaders authHeaders(std::string_view apiKey, const std::optional<std::string>& url) {
    HttpHeaders headers{{"Content-Type", "application/json"}};
    const auto key = text::trimmedSpacesAndTabs(apiKey);
    if (key.empty()) return headers;
    if (url) {
        const auto target = targetOf(*url);
        if (target && target->scheme == "http" && !isLocalHost(target->host)) return headers;
    }
    headers.emplace_back("Authorization", "Bearer " + std::string(key));
    return headers;
}

bool isLocalHost(std::string_view host) {
    auto name = text::lowercased(host);
    const auto first = name.find_first_not_of("[]");
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of("[]") - first + 1);

    if (name == "localhost") return true;
    if (isIPv4(name)) return isLocalIPv4(name);
    if (isIPv6(name)) return isLocalIPv6(name);
    if (name.find(':') != std::string::npos) return false;  // not an address, and no host name either
    if (name.find('.') == std::string::npos) return true;   // a single-label name of the local network
    return hasLocalSuffix(name);
}

}  // namespace tolvex
