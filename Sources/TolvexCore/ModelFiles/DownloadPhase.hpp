#pragma once

#include <iosfwd>
#include <string>

#include "Localization/ModelError.hpp"

namespace tolvex {

// What a running download does: connecting (until the first body byte of an attempt), receiving, or retrying
// (waiting between attempts at one address, or moving on to the next address).
enum class DownloadPhase { connecting, receiving, retrying };

// Why a download tries again, for the user: a text key and the values of its placeholders.
struct RetryReason {
    std::string key;
    TextParams params{};

    friend bool operator==(const RetryReason&, const RetryReason&) = default;
};

// The phase's name, and the reason's key with its values, for the debug log and for test failures.
std::ostream& operator<<(std::ostream& out, DownloadPhase phase);
std::ostream& operator<<(std::ostream& out, const RetryReason& reason);

// The text keys of the reasons.
namespace RetryReasons {
inline constexpr char offline[] = "download.reason.offline";  // not connected, unreachable, lost, timed out
inline constexpr char hostNotFound[] = "download.reason.hostNotFound";
inline constexpr char refused[] = "download.reason.refused";
inline constexpr char checksum[] = "download.reason.checksum";  // the finished file failed its check
inline constexpr char diskFull[] = "download.reason.diskFull";
inline constexpr char http[] = "download.reason.http";  // {status}: the server's HTTP status
inline constexpr char other[] = "download.reason.other";
}  // namespace RetryReasons

}  // namespace tolvex
