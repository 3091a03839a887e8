/*
 * Appends a WAV header to a string field by field, using shifts so that the bytes come out
 * little-endian whatever the host's own order.
 */
#include "Files/Wav.hpp"

namespace tolvex::wav {

void append16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void append32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void appendMonoHeader(std::string& out, std::uint16_t format, std::uint32_t rate, std::uint16_t bitsPerSample,
                      std::uint32_t dataBytes) {
    const std::uint16_t sampleBytes = bitsPerSample / 8;
    out += "RIFF";
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes, plus the
    // samples.
    append32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    append32(out, 16);
    append16(out, format);
    append16(out, 1);  // mono
    append32(out, rate);
    // Bytes a second: 16000 samples of 16 bits give 16000 * 2 = 32000.
    append32(out, rate * sampleBytes);
    append16(out, sampleBytes);
    append16(out, bitsPerSample);
    out += "data";
    append32(out, dataBytes);
}

}  // namespace tolvex::wav
