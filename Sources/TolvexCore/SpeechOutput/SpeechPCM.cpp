/*
 * Converts samples to and from little-endian bytes and base64 text; encode is appendEncoded on an
 * empty string, and floats undoes bytes. On a little-endian machine the base64 code works directly
 * on the samples' memory in both directions. On any other machine the data goes through bytes or
 * floats, so both kinds of machine exchange the same text.
 */
#include "SpeechOutput/SpeechPCM.hpp"

#include <bit>
#include <cstdint>

#include "Text/Base64.hpp"

namespace tolvex::SpeechPCM {

std::string bytes(std::span<const float> samples) {
    std::string raw(samples.size() * 4, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(samples[i]);
        // Lowest byte first whatever the machine's own order: 1.0f, with the bits 0x3F800000,
        // becomes 00 00 80 3F.
        for (int b = 0; b < 4; ++b) raw[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
    }
    return raw;
}

std::string encode(std::span<const float> samples) {
    std::string text;
    appendEncoded(text, samples);
    return text;
}

void appendEncoded(std::string& text, std::span<const float> samples) {
    // On a little-endian machine the samples' memory already holds their bytes in order.
    if constexpr (std::endian::native == std::endian::little)
        text::appendBase64(text, {reinterpret_cast<const char*>(samples.data()), samples.size_bytes()});
    else
        text::appendBase64(text, bytes(samples));
}

std::vector<float> floats(std::string_view bytes) {
    std::vector<float> samples(bytes.size() / 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint32_t bits = 0;
        // From the highest byte down, so that the byte at i * 4 ends up lowest.
        for (int b = 3; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(bytes[i * 4 + b]);
        samples[i] = std::bit_cast<float>(bits);
    }
    return samples;
}

std::optional<std::vector<float>> decode(std::string_view text, std::size_t maxSamples) {
    // Base64 of 4 × maxSamples bytes, with room for one more group.
    const std::uint64_t limit = 4 * ((4 * static_cast<std::uint64_t>(maxSamples) + 2) / 3) + 4;
    if (text.size() > limit) return std::nullopt;
    const auto size = text::base64DecodedSize(text);
    // Refused before the samples are allocated: 8 characters ending in "==" hold 4 bytes, one
    // sample, but 8 without padding hold 6.
    if (!size || *size % 4 != 0) return std::nullopt;
    if constexpr (std::endian::native == std::endian::little) {
        std::vector<float> samples(*size / 4);  // decoded straight into the samples' memory
        if (!text::decodeBase64Into(text, {reinterpret_cast<char*>(samples.data()), *size})) return std::nullopt;
        return samples;
    }
    const auto raw = text::decodeBase64(text);
    if (!raw) return std::nullopt;
    return floats(*raw);
}

}  // namespace tolvex::SpeechPCM
