#pragma once

#include <cstdint>
#include <string>

// The pieces of a mono WAV file that are written byte by byte.
namespace tolvex::wav {

// Sample formats of the "fmt " chunk.
inline constexpr std::uint16_t integerPCM = 1;
inline constexpr std::uint16_t ieeeFloat = 3;

// Appends `value` in little-endian byte order.
void append16(std::string& out, std::uint16_t value);
void append32(std::string& out, std::uint32_t value);

// Appends the 44-byte header of a mono WAV file: the RIFF chunk, the "fmt " chunk of `format` with `bitsPerSample`
// at `rate` samples a second, and the start of a "data" chunk of `dataBytes`; the samples follow it.
void appendMonoHeader(std::string& out, std::uint16_t format, std::uint32_t rate, std::uint16_t bitsPerSample,
                      std::uint32_t dataBytes);

}  // namespace tolvex::wav
