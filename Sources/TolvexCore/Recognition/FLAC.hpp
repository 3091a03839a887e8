#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// FLAC streams of recorded speech for cloud recognition, which prefers them to plain samples.
namespace tolvex::FLAC {

// One float sample as a 16-bit integer: times 32767, rounded with halves away from zero, clamped to
// -32768...32767; not-a-number gives 32767.
std::int16_t sample16(float sample);

// A complete FLAC stream ("fLaC", the metadata blocks with STREAMINFO first, then frames of 4096 samples, the last
// one shorter) of mono samples at `rate` hertz, 16 bits each. None for no samples, a rate the format cannot carry
// (it must be a whole number of hertz), more samples than a 32-bit count holds, or anything the encoder refuses
// or gives in an unexpected shape; the caller then sends WAV instead. Pure: calls may run at the same time.
std::optional<std::vector<std::uint8_t>> encode(const std::vector<float>& samples, double rate);

}  // namespace tolvex::FLAC
