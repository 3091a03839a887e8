#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "SpeechOutput/SpeechPCM.hpp"
#include "Text/Base64.hpp"

namespace tolvex {
namespace {

TEST(SpeechPCM, FloatsReadsLittleEndianAndIgnoresTrailingBytes) {
    // 1.0f is 0x3F800000 and -2.5f is 0xC0200000.
    const std::string bytes("\x00\x00\x80\x3F\x00\x00\x20\xC0\x01\x02\x03", 11);
    EXPECT_EQ(SpeechPCM::floats(bytes), (std::vector<float>{1.0f, -2.5f}));
    EXPECT_TRUE(SpeechPCM::floats(std::string("\x00\x00\x80", 3)).empty());
    EXPECT_TRUE(SpeechPCM::floats("").empty());
    EXPECT_EQ(SpeechPCM::floats(std::string(6, '\0')).size(), 1u);
}

TEST(SpeechPCM, BytesAndBase64CarryTheSamplesLittleEndian) {
    const std::vector<float> samples{1.0f, -2.5f};
    EXPECT_EQ(SpeechPCM::bytes(samples), std::string("\x00\x00\x80\x3F\x00\x00\x20\xC0", 8));
    EXPECT_EQ(SpeechPCM::encode(samples), "AACAPwAAIMA=");
    EXPECT_EQ(SpeechPCM::encode({}), "");

    const std::vector<float> odd{0.0f, -0.0f, 1e-30f, 3.4e38f, -1.0f / 3};
    EXPECT_EQ(SpeechPCM::decode(SpeechPCM::encode(odd), SpeechPCM::maxSamples), odd);
}

// Every bit pattern crosses unchanged, NaN payloads and infinities among them, whatever the count's remainder of
// three bytes; the one-pass encoding is base64 of bytes(), added after the text that is there.
TEST(SpeechPCM, CarriesEveryBitPatternOfAnyCount) {
    const std::uint32_t patterns[] = {0x7FC00001, 0xFFFFFFFF, 0x7F800000, 0xFF800000, 0x00000001,
                                      0x80000000, 0x7F7FFFFF, 0xFFC12345, 0x3F800000};
    for (std::size_t count = 0; count <= std::size(patterns); ++count) {
        SCOPED_TRACE(count);
        std::vector<float> samples;
        for (std::size_t i = 0; i < count; ++i) samples.push_back(std::bit_cast<float>(patterns[i]));
        const auto text = SpeechPCM::encode(samples);
        EXPECT_EQ(text, text::encodeBase64(SpeechPCM::bytes(samples)));
        std::string appended = "{";
        SpeechPCM::appendEncoded(appended, samples);
        EXPECT_EQ(appended, "{" + text);
        const auto decoded = SpeechPCM::decode(text, SpeechPCM::maxSamples);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->size(), count);
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(std::bit_cast<std::uint32_t>((*decoded)[i]), patterns[i]);
    }
}

TEST(SpeechPCM, DecodeRefusesWhatIsNotSpeech) {
    EXPECT_EQ(SpeechPCM::decode("", SpeechPCM::maxSamples), std::vector<float>{});
    EXPECT_EQ(SpeechPCM::decode("AACAPwAAIMA=", SpeechPCM::maxSamples), (std::vector<float>{1.0f, -2.5f}));
    EXPECT_EQ(SpeechPCM::decode("AACAPwAA\nIMA=", SpeechPCM::maxSamples), std::nullopt);  // line break
    EXPECT_EQ(SpeechPCM::decode("AACAPwAA", SpeechPCM::maxSamples), std::nullopt);        // 6 bytes
    EXPECT_EQ(SpeechPCM::decode("AACAPw-_IMA=", SpeechPCM::maxSamples), std::nullopt);    // URL-safe letters

    // The limit is on the text's length: for 2 samples at most 4 × ⌈8 ÷ 3⌉ + 4 = 16 characters.
    const auto three = SpeechPCM::encode(std::vector<float>(3, 0.5f));  // 16 characters
    const auto four = SpeechPCM::encode(std::vector<float>(4, 0.5f));   // 24 characters
    EXPECT_EQ(SpeechPCM::decode(three, 2), std::vector<float>(3, 0.5f));
    EXPECT_EQ(SpeechPCM::decode(four, 2), std::nullopt);
    EXPECT_EQ(SpeechPCM::decode(three + "=", 2), std::nullopt);
}

}  // namespace
}  // namespace tolvex
