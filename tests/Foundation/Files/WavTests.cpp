/*
 * Checks byte for byte the little-endian fields and the 44-byte mono header that the append
 * functions add to a string.
 */
#include <gtest/gtest.h>

#include <string>

#include "Files/Wav.hpp"

namespace tolvex {
namespace {

TEST(Wav, LittleEndianFields) {
    std::string out;
    wav::append16(out, 0x0102);
    wav::append32(out, 0x03040506);
    EXPECT_EQ(out, std::string("\x02\x01\x06\x05\x04\x03", 6));
}

TEST(Wav, MonoHeaderOfSixteenBitPCM) {
    std::string out;
    wav::appendMonoHeader(out, wav::integerPCM, 16000, 16, 8);
    // The length is passed because the text holds zero bytes. The RIFF size 0x2c is 36 header
    // bytes plus 8 of data; 0x3e80 is 16000 samples and 0x7d00 is 32000 bytes a second, at 2 bytes
    // a sample.
    const std::string expected(
        "RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
        "\x80\x3e\x00\x00\x00\x7d\x00\x00\x02\x00\x10\x00"
        "data\x08\x00\x00\x00",
        44);
    EXPECT_EQ(out, expected);
}

TEST(Wav, MonoHeaderOfFloatSamples) {
    std::string out;
    wav::appendMonoHeader(out, wav::ieeeFloat, 44100, 32, 4);
    ASSERT_EQ(out.size(), 44u);
    EXPECT_EQ(out.substr(20, 2), std::string("\x03\x00", 2));
    EXPECT_EQ(out.substr(28, 4), std::string("\x10\xb1\x02\x00", 4));  // 176,400 bytes a second
    EXPECT_EQ(out.substr(32, 4), std::string("\x04\x00\x20\x00", 4));
}

}  // namespace
}  // namespace tolvex
