#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Net/HttpSession.hpp"

namespace tolvex {

// "Content-Type: application/json", and "Authorization: Bearer <key>" for a key that is not blank after trimming
// spaces and tabs. Over plain http the key goes only to a local host (isLocalHost), never in the clear to the
// internet; any other scheme, or no URL, gets it. The URL is judged as the HTTP layer reads it: the scheme in any
// letter case, "http" for a URL written without one, numeric hosts in their dotted form.
HttpHeaders authHeaders(std::string_view apiKey, const std::optional<std::string>& url);

// Whether a host belongs to this computer or the local network. Address rules judge literal addresses only:
// loopback, link-local and unique-local IPv6, the private IPv4 ranges and 100.64/10. A host name counts only as
// "localhost", a single label, or one ending in ".local", ".lan", ".home", ".internal" or ".home.arpa"; so
// "127.example.com" is a public name.
bool isLocalHost(std::string_view host);

}  // namespace tolvex
