#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Cloud/AccountGrant.hpp"
#include "Cloud/AccountStore.hpp"

namespace tolvex {

// The outcome of one sign-out call: the service ended the session; it answered but did not end it (final); or
// no usable answer (to be tried again later).
enum class ReleaseAnswer { done, refused, unreachable };

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, ReleaseAnswer releaseAnswer);

namespace ReleaseAnswers {

// done and refused: the service gave its word.
bool answered(ReleaseAnswer answer);

// Reads a sign-out answer: `status` none when there was no HTTP answer. A body that is there but is not a JSON
// object means unreachable whatever the status; then 2xx is done, 429 unreachable, other 4xx refused, and
// everything else unreachable.
ReleaseAnswer of(std::optional<int> status, const std::optional<std::string>& body);

}  // namespace ReleaseAnswers

// The three calls of the account service behind the signed-in state, sent to the account service base `service`
// (never to the cloud model API). Each blocks until its answer; none throws: every failure is folded into the
// result. `device` is DeviceIdentity::fingerprint(); `version` the app's version.
namespace AccountClient {

inline constexpr std::chrono::seconds exchangeTimeout{15};
inline constexpr std::chrono::seconds grantsTimeout{15};
inline constexpr std::chrono::seconds signOutTimeout{10};

// The outcome of a sign-in code exchange: a grant; the service answered without one (it refused the code, or its
// answer did not read as a grant); or no answer.
struct Exchanged {
    enum class Kind { granted, refused, unreachable };
    Kind kind = Kind::unreachable;
    std::optional<AccountGrant> grant;  // for granted only
    friend bool operator==(const Exchanged&, const Exchanged&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, Exchanged::Kind kind);
std::ostream& operator<<(std::ostream& out, const Exchanged& exchanged);

// Trades the code of a browser sign-in and its verifier for a grant; `session` (the one signed in now, if any)
// goes along unless it is the keychain marker. Granted only for a 200 with a grant; an unusable address is
// unreachable.
Exchanged exchange(const std::string& code, const std::string& verifier, const std::string& device,
                   const std::optional<std::string>& version, const std::optional<std::string>& session,
                   std::string_view service, std::stop_token stop = {});

// Fresh grants for `session`: granted, signedOut on 401, unreachable for everything else (the keychain marker
// sends nothing).
AccountRefresh grants(const std::string& session, const std::optional<std::string>& device,
                      const std::optional<std::string>& version, std::string_view service, std::stop_token stop = {});

// Ends `session` on the service. The keychain marker or an unusable address give refused without a request; a
// failed transfer gives unreachable; an answer is read by ReleaseAnswers::of.
ReleaseAnswer signOut(const std::string& session, const std::optional<std::string>& device, std::string_view service,
                      std::stop_token stop = {});

}  // namespace AccountClient

// The date-times the account and pairing services write.
namespace ServiceDates {

// An internet date-time with fractional seconds, else one without; none for anything else.
std::optional<std::chrono::system_clock::time_point> date(std::string_view text);

}  // namespace ServiceDates

}  // namespace tolvex
