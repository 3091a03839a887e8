#pragma once

#include <chrono>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Cloud/AccountGrant.hpp"

namespace tolvex {

// Phone pairing over the account service: a computer asks for a short-lived code, shows it, and polls until a
// signed-in phone approves it; the poll then answers with the grant that signs the computer in. Also lists and
// unlinks the account's devices, and reads a pairing code out of pasted text. Stateless apart from the site host
// set; no call throws, every failure is folded into its result. `service` is the account service base; `device`
// DeviceIdentity::fingerprint(); `session` the stored session, which may be the keychain marker (then no
// Authorization goes along).
namespace PairingClient {

// The answer of a pairing start; all four keys are required texts.
struct Code {
    std::string code;     // shown to the user
    std::string poll;     // sent when polling
    std::string url;      // what the phone opens (shown as a QR code)
    std::string expires;  // internet date-time

    // `expires` with fractional seconds, else without; none when it is neither.
    std::optional<std::chrono::system_clock::time_point> expiresAt() const;

    friend bool operator==(const Code&, const Code&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Code& code);

void to_json(nlohmann::json& json, const Code& code);
void from_json(const nlohmann::json& json, Code& code);

// The outcome of a pairing start: a code; the service answered without one (refused or garbled); or no answer.
struct Started {
    enum class Kind { code, refused, unreachable };
    Kind kind = Kind::unreachable;
    std::optional<Code> code;  // for code only
    friend bool operator==(const Started&, const Started&) = default;
};

std::ostream& operator<<(std::ostream& out, Started::Kind kind);
std::ostream& operator<<(std::ostream& out, const Started& started);

struct Polled {
    enum class Kind { paired, waiting, expired, unreachable };
    Kind kind = Kind::unreachable;
    std::optional<AccountGrant> grant;  // for paired only, always with a session
    friend bool operator==(const Polled&, const Polled&) = default;
};

std::ostream& operator<<(std::ostream& out, Polled::Kind kind);
std::ostream& operator<<(std::ostream& out, const Polled& polled);

// Another computer waiting to be approved: its label and platform, empty when the service gives none.
struct Computer {
    std::string label;
    std::string platform;
    friend bool operator==(const Computer&, const Computer&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Computer& computer);

struct Peeked {
    enum class Kind { computer, unknownCode, expired, signedOut, unreachable };
    Kind kind = Kind::unreachable;
    std::optional<Computer> computer;  // for computer only
    friend bool operator==(const Peeked&, const Peeked&) = default;
};

std::ostream& operator<<(std::ostream& out, Peeked::Kind kind);
std::ostream& operator<<(std::ostream& out, const Peeked& peeked);

struct Approved {
    enum class Kind { linked, unknownCode, expired, signedOut, unreachable };
    Kind kind = Kind::unreachable;
    std::optional<Computer> computer;  // for linked only
    friend bool operator==(const Approved&, const Approved&) = default;
};

std::ostream& operator<<(std::ostream& out, Approved::Kind kind);
std::ostream& operator<<(std::ostream& out, const Approved& approved);

struct Link {
    enum class Kind { linked, signedOut, unreachable };
    Kind kind = Kind::unreachable;
    std::vector<PairedComputer> computers;  // for linked only
    friend bool operator==(const Link&, const Link&) = default;
};

std::ostream& operator<<(std::ostream& out, Link::Kind kind);
std::ostream& operator<<(std::ostream& out, const Link& link);

inline constexpr std::chrono::seconds timeout{15};
inline constexpr std::chrono::seconds linkedTimeout{10};

// The lower-cased hosts of the maker's site and of its development site, built once.
const std::set<std::string>& siteHosts();

// A new code for this computer: refused for an answer other than a 200 with a code, unreachable without an answer.
Started start(const std::string& device, const std::string& label, std::string_view service, std::stop_token stop = {});

// Whether the phone has approved the code with the poll token `poll`. A 404 (the service knows no such token) is
// expired, so that a new code is asked for at once; any other status but 200 is unreachable.
Polled poll(const std::string& poll, const std::string& device, const std::optional<std::string>& version,
            std::string_view service, std::stop_token stop = {});

// The computer waiting behind a code, asked by a signed-in device.
Peeked peek(const std::string& code, const std::string& session, std::string_view service, std::stop_token stop = {});

// Approves a code from a signed-in device.
Approved approve(const std::string& code, const std::string& session, std::string_view service,
                 std::stop_token stop = {});

// The account's linked devices; the keychain marker sends nothing and gives unreachable.
Link linked(const std::string& session, std::string_view service, std::stop_token stop = {});

// Removes a linked device: true when the service answers 200 or 404 (gone either way).
bool unlink(const std::string& id, const std::string& session, std::string_view service, std::stop_token stop = {});

// A pairing code (32 ASCII letters, digits, "-" or "_") from pasted text: the text itself, or the fragment of an
// exact "https://<listed host>/pair#<code>" link with no user, password, port or query.
std::optional<std::string> code(std::string_view text, const std::set<std::string>& hosts);

}  // namespace PairingClient

}  // namespace tolvex
