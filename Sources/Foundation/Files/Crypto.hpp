#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The few cryptographic pieces the cloud clients need: digests over OpenSSL's libcrypto, random bytes from the kernel.
namespace tolvex::crypto {

// The 32-byte SHA-256 digest of `bytes`.
std::string sha256(std::string_view bytes);

// `count` bytes from the system's cryptographically secure generator. Throws std::runtime_error when the
// generator fails (never silently weaker bytes).
std::string randomBytes(std::size_t count);

// A random (version 4) UUID in its standard text form, upper-case (36 characters).
std::string randomUuid();

// Lower-case hexadecimal, two digits per byte.
std::string hex(std::string_view bytes);

}  // namespace tolvex::crypto
