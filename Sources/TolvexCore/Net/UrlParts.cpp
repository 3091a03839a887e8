#include "Net/UrlParts.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <ostream>

#include "Text/CaseMapping.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";
constexpr std::string_view subDelims = "!$&'()*+,;=";

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Every character is unreserved, a sub-delimiter, one of `extra`, or "%" with two hexadecimal digits.
bool wellFormed(std::string_view text, std::string_view extra) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!isUnreserved(c) && subDelims.find(c) == std::string_view::npos &&
                   extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool validScheme(std::string_view scheme) {
    if (scheme.empty() || !isAlpha(scheme.front())) return false;
    return std::all_of(scheme.begin(), scheme.end(),
                       [](char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; });
}

std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

std::string percentEncoded(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        if (isUnreserved(c)) {
            encoded.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

// "user:password@host:port" into `parts`; false when malformed.
bool readAuthority(std::string_view authority, UrlParts& parts) {
    if (const auto at = authority.find('@'); at != std::string_view::npos) {
        const auto userInfo = authority.substr(0, at);
        if (!wellFormed(userInfo, ":")) return false;
        const auto colon = userInfo.find(':');
        parts.user = std::string(userInfo.substr(0, colon));
        if (colon != std::string_view::npos) parts.password = std::string(userInfo.substr(colon + 1));
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos || !wellFormed(authority.substr(1, close - 1), ":")) return false;
        host = authority.substr(0, close + 1);
        const auto rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        if (!rest.empty()) port = rest.substr(1);
    } else {
        const auto colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
        if (!wellFormed(host, "")) return false;
    }
    if (!std::all_of(port.begin(), port.end(), isDigit)) return false;
    parts.host = std::string(host);
    if (!port.empty()) parts.port = std::string(port);
    return true;
}

}  // namespace

std::optional<UrlParts> UrlParts::parse(std::string_view text) {
    UrlParts parts;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || !validScheme(text.substr(0, colon))) return std::nullopt;
    parts.scheme = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);

    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        const auto fragment = rest.substr(hash + 1);
        if (!wellFormed(fragment, ":@/?")) return std::nullopt;
        parts.fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        const auto query = rest.substr(question + 1);
        if (!wellFormed(query, ":@/?")) return std::nullopt;
        parts.query = std::string(query);
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (!readAuthority(rest.substr(0, slash), parts)) return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (!wellFormed(rest, ":@/")) return std::nullopt;
    parts.path = std::string(rest);
    return parts;
}

std::string UrlParts::text() const {
    std::string text = scheme + ":";
    if (host) {
        text += "//";
        if (user) text += *user + (password ? ":" + *password : "") + "@";
        text += *host;
        if (port) text += ":" + *port;
    }
    text += path;
    if (query) text += "?" + *query;
    if (fragment) text += "#" + *fragment;
    return text;
}

std::vector<QueryItem> UrlParts::queryItems() const {
    std::vector<QueryItem> items;
    if (!query || query->empty()) return items;
    std::string_view rest = *query;
    while (true) {
        const auto amp = rest.find('&');
        const auto item = rest.substr(0, amp);
        const auto equals = item.find('=');
        std::optional<std::string> value;
        if (equals != std::string_view::npos) value = percentDecoded(item.substr(equals + 1));
        items.emplace_back(percentDecoded(item.substr(0, equals)), std::move(value));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

void UrlParts::setQueryItems(const std::vector<QueryItem>& items) {
    if (items.empty()) {
        query.reset();
        return;
    }
    std::string text;
    for (const auto& [name, value] : items) {
        if (!text.empty()) text += '&';
        text += percentEncoded(name);
        if (value) text += "=" + percentEncoded(*value);
    }
    query = std::move(text);
}

std::string joinedAddress(std::string_view base, std::string_view path) {
    const auto first = base.find_first_not_of('/');
    if (first == std::string_view::npos) return std::string(path);
    return std::string(base.substr(first, base.find_last_not_of('/') - first + 1)) + std::string(path);
}

bool UrlParts::isWebAddress(std::string_view text) {
    const auto parts = parse(text);
    if (!parts || !parts->host || parts->host->empty()) return false;
    const auto scheme = text::lowercased(parts->scheme);
    return scheme == "http" || scheme == "https";
}

std::optional<RequestUrl> RequestUrl::parse(const std::string& url, bool guessScheme) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME | (guessScheme ? CURLU_GUESS_SCHEME : 0);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK) return std::nullopt;
    auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* value = nullptr;
        if (curl_url_get(parsed.get(), which, &value, 0) != CURLUE_OK || !value) return std::nullopt;
        std::string text(value);
        curl_free(value);
        return text;
    };
    return RequestUrl{part(CURLUPART_SCHEME), part(CURLUPART_HOST), part(CURLUPART_PORT)};
}

// A password only as whether one is written, so that no printed address gives it away.
std::ostream& operator<<(std::ostream& out, const UrlParts& urlParts) {
    return FieldPrinter(out)("scheme", urlParts.scheme)("user", urlParts.user)(
               "password given", urlParts.password.has_value())("host", urlParts.host)("port", urlParts.port)(
               "path", urlParts.path)("query", urlParts.query)("fragment", urlParts.fragment)
        .done();
}

}  // namespace tolvex
