#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// This computer as the account and pairing services know it: a stable fingerprint that never reveals the
// machine's identifier, and a human-readable label. `root` is where the system's files are read ("/" on a running
// system; tests pass a folder of their own). Nothing is kept between calls.
namespace tolvex::DeviceIdentity {

// The fixed text hashed in front of every identifier: 26 ASCII characters ending in a colon, the same in every
// build and run so that a computer keeps its fingerprint.
inline constexpr std::string_view hashPrefix = "tolvex-device-identity-v1:";

// The machine identifier of /etc/machine-id; when there is none, the host name; when that is missing too,
// "unknown". Never sent as it is.
std::string hardwareIdentifier(const std::filesystem::path& root = "/");

// hash() of the hardware identifier: 64 lower-case hexadecimal digits.
std::string fingerprint(const std::filesystem::path& root = "/");

// SHA-256 of hashPrefix followed by `value`, as 64 lower-case hexadecimal digits.
std::string hash(std::string_view value);

// The firmware's product name, else its product family, else its vendor (each valid UTF-8, without NULs, white
// space and line breaks at both ends, and not empty), else "Linux computer".
std::string label(const std::filesystem::path& root = "/");

}  // namespace tolvex::DeviceIdentity
