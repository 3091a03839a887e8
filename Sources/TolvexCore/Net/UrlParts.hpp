#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvex {

// One "name" or "name=value" item of a query, both percent-decoded; no value for an item without "=".
using QueryItem = std::pair<std::string, std::optional<std::string>>;

// The parts of an absolute URL ("scheme://user:password@host:port/path?query#fragment") as written, for the
// checks that decide whether an address from outside may be used. Only well-formed URLs parse: ASCII only, every
// character allowed where it stands, every "%" followed by two hexadecimal digits.
struct UrlParts {
    std::string scheme;                   // as written (letter case kept)
    std::optional<std::string> user;      // present when the authority has "@"
    std::optional<std::string> password;  // present when the user part has ":"
    std::optional<std::string> host;      // present when there is an authority ("//"), as written
    std::optional<std::string> port;      // the digits, when not empty
    std::string path;                     // percent-encoded, as written
    std::optional<std::string> query;     // after "?", percent-encoded
    std::optional<std::string> fragment;  // after "#", percent-encoded

    // Nothing when the text is not a well-formed absolute URL.
    static std::optional<UrlParts> parse(std::string_view text);

    // The URL text again.
    std::string text() const;

    // The query's items in order; empty without a query or for an empty one.
    std::vector<QueryItem> queryItems() const;
    // Replaces the query with `items`, each name and value percent-encoded except for the unreserved characters;
    // no items leave no query.
    void setQueryItems(const std::vector<QueryItem>& items);

    // Whether the text is an http or https address with a host: an address requests can be sent to.
    static bool isWebAddress(std::string_view text);
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const UrlParts& urlParts);

// A URL as libcurl reads it when it sends a request to it. Checks of where a request goes read the URL this way, so
// that they judge the address the transfer really uses: libcurl takes schemes it does not support too, writes
// numeric hosts ("127.1", "2130706433") in dotted form and IPv6 hosts in brackets, and with `guessScheme` takes a URL
// written without a scheme (as "http", mostly). A part libcurl does not find is absent; the port only when written.
struct RequestUrl {
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    std::optional<std::string> port;

    // Nothing when libcurl cannot read the URL, which it then cannot send either.
    static std::optional<RequestUrl> parse(const std::string& url, bool guessScheme = false);
};

// `base` without its leading and trailing "/", followed by `path`: an endpoint under a base address.
std::string joinedAddress(std::string_view base, std::string_view path);

}  // namespace tolvex
