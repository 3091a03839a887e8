/*
 * Converts between bytes and base64 text, with look-up tables built at compile time. Both
 * directions first offer the input to base64wide, which returns how many leading groups it
 * handled, possibly 0; a scalar loop goes on from that group, and the last, possibly padded group
 * is treated apart. Decoding gathers bad letters in one flag that is tested once at the end, so
 * output may already be written when it fails. The lenient decoder filters its text and then goes
 * through the strict one.
 */
#include "Text/Base64.hpp"

#include <array>
#include <cstdint>

#include "Text/Base64Wide.hpp"

namespace tolvex::text {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A letter's six bits; `invalid` for every byte outside the alphabet.
constexpr std::uint32_t invalid = 0x100;

constexpr std::array<std::uint32_t, 256> letterValues() {
    std::array<std::uint32_t, 256> values{};
    values.fill(invalid);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint32_t>(i);
    return values;
}

// The two letters of every 12 bits, so that three bytes take two look-ups.
constexpr std::array<std::array<char, 2>, 4096> letterPairs() {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = {alphabet[i >> 6], alphabet[i & 0x3F]};
    return pairs;
}

constexpr auto values = letterValues();
constexpr auto pairs = letterPairs();

// Goes through unsigned char, since a byte from 0x80 on would otherwise sign-extend and spoil the
// bits it is combined with.
std::uint32_t byteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// The 24 bits of four letters; a letter outside the alphabet sets `invalid` in `refused`.
std::uint32_t group(const char* letters, std::uint32_t& refused) {
    const auto a = values[static_cast<unsigned char>(letters[0])], b = values[static_cast<unsigned char>(letters[1])],
               c = values[static_cast<unsigned char>(letters[2])], d = values[static_cast<unsigned char>(letters[3])];
    refused |= a | b | c | d;
    // The mask drops what `invalid` shifts past bit 23; valid letters fill just 24 bits.
    return (a << 18 | b << 12 | c << 6 | d) & 0xFFFFFF;
}

}  // namespace

void appendBase64(std::string& text, std::string_view bytes) {
    const std::size_t whole = bytes.size() / 3;
    const std::size_t start = text.size();
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. Pointers into `text`
    // are taken only after this, as resizing may move its storage.
    text.resize(start + (bytes.size() + 2) / 3 * 4);
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t wide = base64wide::encode(raw, bytes.size(), text.data() + start);
    char* out = text.data() + start + 4 * wide;
    for (std::size_t i = wide; i < whole; ++i, out += 4) {
        const auto bits = byteAt(bytes, 3 * i) << 16 | byteAt(bytes, 3 * i + 1) << 8 | byteAt(bytes, 3 * i + 2);
        const auto& high = pairs[bits >> 12];
        const auto& low = pairs[bits & 0xFFF];
        out[0] = high[0];
        out[1] = high[1];
        out[2] = low[0];
        out[3] = low[1];
    }
    const std::size_t rest = bytes.size() - 3 * whole;
    if (rest == 0) return;
    // The absent bytes count as zero bits: "M" (0x4D) gives 0x4D0000, whose first two indices are
    // 19 and 16, hence "TQ==".
    const auto bits = byteAt(bytes, 3 * whole) << 16 | (rest == 2 ? byteAt(bytes, 3 * whole + 1) << 8 : 0);
    out[0] = alphabet[bits >> 18];
    out[1] = alphabet[(bits >> 12) & 0x3F];
    out[2] = rest == 2 ? alphabet[(bits >> 6) & 0x3F] : '=';
    out[3] = '=';
}

std::string encodeBase64(std::string_view bytes) {
    std::string text;
    appendBase64(text, bytes);
    return text;
}

std::string encodeBase64URL(std::string_view bytes) {
    std::string text = encodeBase64(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return text;
}

std::optional<std::size_t> base64DecodedSize(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Stops at two, so a third "=" stays among the letters, where decodeBase64Into() refuses it.
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    return text.size() / 4 * 3 - padding;
}

bool decodeBase64Into(std::string_view text, std::span<char> bytes) {
    // An empty optional differs from every size, so a malformed length is refused here too.
    if (base64DecodedSize(text) != bytes.size()) return false;
    if (text.empty()) return true;
    const std::size_t groups = text.size() / 4 - 1;  // the last group may hold padding
    std::uint32_t refused = 0;
    // The wide decoder stops before a block with a bad letter; the loop below then meets that
    // letter and records it in `refused`.
    const std::size_t wide = base64wide::decode(text.data(), groups, reinterpret_cast<unsigned char*>(bytes.data()));
    char* out = bytes.data() + 3 * wide;
    for (std::size_t i = wide; i < groups; ++i, out += 3) {
        const auto bits = group(text.data() + 4 * i, refused);
        out[0] = static_cast<char>(bits >> 16);
        out[1] = static_cast<char>(bits >> 8);
        out[2] = static_cast<char>(bits);
    }
    // The last group with its padding read as "A": a bit pattern that only the padded count of bytes takes from.
    std::array<char, 4> last{};
    const std::size_t kept = bytes.size() - 3 * groups;  // 1, 2 or 3 bytes
    // `kept` bytes need `kept` + 1 letters: "TQ==" keeps one byte, is read as "TQAA" and gives
    // 0x4D. A "=" within those letters is not replaced and so is refused.
    for (std::size_t k = 0; k < 4; ++k) last[k] = k <= kept ? text[4 * groups + k] : 'A';
    const auto bits = group(last.data(), refused);
    for (std::size_t k = 0; k < kept; ++k) out[k] = static_cast<char>(bits >> (16 - 8 * k));
    // Valid letters are at most 63, so only a refused one can set this bit.
    return (refused & invalid) == 0;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    const auto size = base64DecodedSize(text);
    if (!size) return std::nullopt;
    std::string bytes(*size, '\0');
    if (!decodeBase64Into(text, bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::string> decodeBase64SkippingOthers(std::string_view text) {
    std::string letters;
    letters.reserve(text.size());
    std::size_t padding = 0;
    for (const char c : text) {
        if (c == '=') {
            ++padding;
        } else if (values[static_cast<unsigned char>(c)] != invalid) {
            // A letter after "=" means that the data went on past its end.
            if (padding > 0) return std::nullopt;
            letters += c;
        }
    }
    // One letter left over carries 6 bits, too few for a byte.
    if (letters.size() % 4 == 1 || (letters.size() + padding) % 4 != 0) return std::nullopt;
    // Rebuilds the padding from the letters alone, dropping any extra "====": 3 letters get one
    // "=", and the outer remainder makes it none for 4.
    letters.append((4 - letters.size() % 4) % 4, '=');
    return decodeBase64(letters);
}

}  // namespace tolvex::text
