#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Fits text to a voice model whose text input comes in fixed sizes (buckets) of text units. A text unit is one
// Unicode scalar of the text's compatibility decomposition (NFKD). Pure functions; none fails.
namespace tolvex::PhoneVoiceText {

inline constexpr std::array<int, 2> buckets = {128, 256};
inline constexpr int largestBucket = 256;

// The number of text units of the text.
std::int64_t units(std::string_view text);

// The smallest bucket that holds `count` units: 128 up to 128 (negative counts included), else 256.
int bucket(std::int64_t count);

// Latent frames of `seconds` of audio: the truncated sample count divided by the chunk size, rounded up;
// 0 for a rate or chunk size below 1 or a duration that is not a positive finite number.
std::int64_t latentFrames(double seconds, std::int64_t sampleRate, std::int64_t chunkSize);

// Whether both counts are within the largest bucket.
bool fits(std::int64_t textUnits, std::int64_t latentFrames);

// The trimmed text cut into pieces of at most `maxUnits` units, cut after a comma-like break, else before the
// last space or tab, else between characters. A piece is longer only when a single character is. Blank text
// gives no pieces.
std::vector<std::string> splitForBucket(std::string_view text, std::int64_t maxUnits);

// The trimmed text cut in two at the white space or break nearest its middle (a break stays with the first
// half); the non-empty halves, none for fewer than two characters.
std::vector<std::string> halves(std::string_view text);

}  // namespace tolvex::PhoneVoiceText
