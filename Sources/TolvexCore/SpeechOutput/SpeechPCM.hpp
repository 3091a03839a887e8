#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Float samples carried as raw bytes (4-byte little-endian IEEE-754 floats back to back, no header, no count) and
// as standard base64 of those bytes: the form in which speech crosses the speech server's and outsound's pipes.
namespace tolvex::SpeechPCM {

// The most samples accepted as speech: 10 minutes at 48 kHz.
inline constexpr std::size_t maxSamples = 28'800'000;

// The raw bytes of the samples.
std::string bytes(std::span<const float> samples);

// Standard base64 with "=" padding and no line breaks of bytes(samples).
std::string encode(std::span<const float> samples);
// encode(samples) added to the end of `text`, in one pass over the samples.
void appendEncoded(std::string& text, std::span<const float> samples);

// One sample per whole 4 bytes; one to three trailing bytes are ignored.
std::vector<float> floats(std::string_view bytes);

// The samples of strict base64 text; none for a text longer than base64 of `maxSamples` samples could be (checked
// before decoding), for text that is not strict base64, and for a byte count that is not a multiple of 4. An empty
// text gives no samples.
std::optional<std::vector<float>> decode(std::string_view text, std::size_t maxSamples);

}  // namespace tolvex::SpeechPCM
