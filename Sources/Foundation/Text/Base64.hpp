#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvex::text {

// Standard base64 with "=" padding.
std::string encodeBase64(std::string_view bytes);

// The URL-safe alphabet without padding (RFC 4648 section 5): "-" for "+", "_" for "/", no "=".
std::string encodeBase64URL(std::string_view bytes);

// Strict standard base64: padded to a multiple of four, nothing outside the alphabet (no white
// space, no URL-safe letters), "=" only at the end. Nothing for any other text.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace tolvex::text
