#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvex::text {

// Standard base64 with "=" padding.
std::string encodeBase64(std::string_view bytes);

// Standard base64 with "=" padding of `bytes`, added to the end of `text` in one pass.
void appendBase64(std::string& text, std::string_view bytes);

// The URL-safe alphabet without padding (RFC 4648 section 5): "-" for "+", "_" for "/", no "=".
std::string encodeBase64URL(std::string_view bytes);

// Strict standard base64: padded to a multiple of four, nothing outside the alphabet (no white
// space, no URL-safe letters), "=" only at the end. Nothing for any other text.
std::optional<std::string> decodeBase64(std::string_view text);

// Base64 as documents wrap and indent it: characters outside the alphabet and "=" are skipped; the letters must
// form whole bytes and be followed by nothing but "=", letters and "=" together a multiple of four (so a writer's
// extra group of "====" passes). Nothing for any other text.
std::optional<std::string> decodeBase64SkippingOthers(std::string_view text);

// The number of bytes that strict base64 `text` holds, told from its length and padding alone; none when those
// cannot be strict base64's. decodeBase64Into() still checks the letters.
std::optional<std::size_t> base64DecodedSize(std::string_view text);

// Strict base64 `text` decoded in one pass into `bytes`; false, with `bytes` in an unspecified state, for text that
// decodeBase64() refuses and when `bytes` is not base64DecodedSize(text) long.
bool decodeBase64Into(std::string_view text, std::span<char> bytes);

}  // namespace tolvex::text
