#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The stateless pieces of the browser sign-in to the cloud account (authorization code with a proof key, S256):
// the one-time request, the account page address, the check of the callback address, and which pending request a
// callback answers. The app keeps the pending requests. Any thread may call.
namespace tolvex::AccountSignIn {

// One sign-in attempt: `state` comes back unchanged in the callback; `verifier` stays in the app until the code
// exchange. Both are unpadded base64url: the state of 16 random bytes (22 characters), the verifier of 32
// (43 characters).
struct Request {
    std::string state;
    std::string verifier;

    // The S256 challenge of the verifier (43 characters), sent to the account page.
    std::string challenge() const;

    friend bool operator==(const Request&, const Request&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Request& request);

// What a callback means for the pending requests: it answers `request`; requests are pending but none has its
// state (ignore); or nothing is pending (unknown).
struct Answering {
    enum class Kind { request, ignore, unknown };

    Kind kind = Kind::unknown;
    std::optional<Request> request;  // for Kind::request only

    friend bool operator==(const Answering&, const Answering&) = default;
};

std::ostream& operator<<(std::ostream& out, Answering::Kind kind);
std::ostream& operator<<(std::ostream& out, const Answering& answering);

// The code and the state of a callback.
struct Callback {
    std::string code;
    std::string state;

    friend bool operator==(const Callback&, const Callback&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Callback& callback);

// A new attempt with fresh random tokens.
Request makeRequest();

// Base64url without padding of SHA-256 over the verifier's UTF-8 bytes.
std::string challenge(std::string_view verifier);

// Standard base64 with "+" → "-", "/" → "_" and no "=".
std::string base64url(std::string_view bytes);

// `site` without its leading and trailing "/", then "/account" (or "/<language>/account" for a site language),
// with the query app=1, state, challenge and, when given, platform. None when that is not a URL.
std::optional<std::string> pageURL(std::string_view site, const Request& request, std::string_view language,
                                   const std::optional<std::string>& platform = std::nullopt);

// The code and state of a callback "tolvex://account?code=…&state=…"; none for anything else.
std::optional<Callback> parse(std::string_view address);

// Which of `pending` (the current request first) a callback with `state` answers.
Answering answering(std::string_view state, const std::vector<Request>& pending);

}  // namespace tolvex::AccountSignIn
