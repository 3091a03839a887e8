#include "Net/AuthHeaders.hpp"

#include <arpa/inet.h>

#include <utility>

#include "Net/NetworkErrors.hpp"
#include "Net/UrlParts.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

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

// Where libcurl sends a request for `url`, a URL without a scheme included. Nothing when it cannot read the URL.
std::optional<Target> targetOf(const std::string& url) {
    auto parsed = RequestUrl::parse(url, true);
    if (!parsed || !parsed->scheme || !parsed->host) return std::nullopt;
    return Target{text::lowercased(*parsed->scheme), std::move(*parsed->host)};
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
