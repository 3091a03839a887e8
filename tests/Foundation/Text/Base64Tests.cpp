#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Text/Base64.hpp"

namespace tolvex::text {
namespace {

struct Base64Case {
    const char* text;
    std::optional<std::string> bytes;
};

void PrintTo(const Base64Case& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class Base64Decoding : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64Decoding, AcceptsOnlyPaddedStandardBase64) {
    EXPECT_EQ(decodeBase64(GetParam().text), GetParam().bytes) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, Base64Decoding,
                         testing::Values(Base64Case{"", std::string()}, Base64Case{"TWFu", std::string("Man")},
                                         Base64Case{"TWE=", std::string("Ma")}, Base64Case{"TQ==", std::string("M")},
                                         Base64Case{"+/+/", std::string("\xfb\xff\xbf")},
                                         Base64Case{"TQ", std::nullopt}, Base64Case{"TQ=", std::nullopt},
                                         Base64Case{"T===", std::nullopt}, Base64Case{"TQ==TQ==", std::nullopt},
                                         Base64Case{"TW E", std::nullopt}, Base64Case{"TWFu\n", std::nullopt},
                                         Base64Case{"-_-_", std::nullopt}));

// The one-pass decoder reads into a buffer of the size told beforehand, and refuses any other size.
TEST_P(Base64Decoding, DecodesIntoABufferOfTheToldSize) {
    const std::string_view text = GetParam().text;
    const auto size = base64DecodedSize(text);
    if (!size) {
        EXPECT_EQ(GetParam().bytes, std::nullopt);
        return;
    }
    std::string bytes(*size, '\0');
    EXPECT_EQ(decodeBase64Into(text, bytes), GetParam().bytes.has_value());
    if (GetParam().bytes) {
        EXPECT_EQ(bytes, *GetParam().bytes);
    }
    std::string longer(*size + 1, '\0');
    EXPECT_FALSE(decodeBase64Into(text, longer));
}

TEST(Base64Encoding, PadsAndRoundTripsEveryByte) {
    EXPECT_EQ(encodeBase64(""), "");
    EXPECT_EQ(encodeBase64("M"), "TQ==");
    EXPECT_EQ(encodeBase64("Ma"), "TWE=");
    EXPECT_EQ(encodeBase64("Man"), "TWFu");
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 255u, 256u})
        EXPECT_EQ(decodeBase64(encodeBase64(all.substr(0, length))), all.substr(0, length)) << length;
}

// Appending leaves the text before alone; every length of the last group comes out as a whole encoding would.
TEST(Base64Encoding, AppendsAfterTheTextThatIsThere) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(255 - byte));
    for (std::size_t length = 0; length < 10; ++length) {
        std::string text = "x:";
        appendBase64(text, all.substr(0, length));
        EXPECT_EQ(text, "x:" + encodeBase64(all.substr(0, length))) << length;
        EXPECT_EQ(decodeBase64(text.substr(2)), all.substr(0, length)) << length;
    }
    std::string text;
    appendBase64(text, std::string("\xfb\xff\xbf\x00\x10\x83", 6));
    EXPECT_EQ(text, "+/+/ABCD");
}

// Bytes that every letter and every bit position meet, at lengths that leave each size of a last group after the
// blocks that long texts are handled in.
std::string scrambled(std::size_t length) {
    std::string bytes(length, '\0');
    std::uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 23);
    }
    return bytes;
}

// Base64 made six bits at a time from a bit accumulator, as the standard describes it.
std::string bitByBit(std::string_view bytes) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char byte : bytes) {
        bits = bits << 8 | static_cast<unsigned char>(byte);
        for (count += 8; count >= 6; count -= 6) text += alphabet[(bits >> (count - 6)) & 0x3F];
    }
    if (count > 0) text += alphabet[(bits << (6 - count)) & 0x3F];
    text.append((4 - text.size() % 4) % 4, '=');
    return text;
}

TEST(Base64Encoding, LongTextsComeOutAsABitByBitEncodingAndBack) {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 200; ++length) lengths.push_back(length);
    for (const std::size_t length : {1023u, 1024u, 1025u, 777'600u}) lengths.push_back(length);
    for (const auto length : lengths) {
        const auto bytes = scrambled(length);
        const auto text = encodeBase64(bytes);
        ASSERT_EQ(text, bitByBit(bytes)) << length;
        ASSERT_EQ(decodeBase64(text), bytes) << length;
    }
}

// One character outside the alphabet anywhere in a long text, those next to each range of letters among them, or
// padding before the end, makes the whole text refused.
TEST(Base64Decoding, RefusesAStrayCharacterAnywhereInALongText) {
    const auto text = encodeBase64(scrambled(300));
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (const char stray : std::string_view("@[`{:*,.-_ \n=\0\x80\xff\xc1", 16)) {
            if (stray == '=' && at + 1 == text.size()) continue;  // padding where it may stand
            auto broken = text;
            broken[at] = stray;
            ASSERT_EQ(decodeBase64(broken), std::nullopt) << at << " " << static_cast<int>(stray);
        }
    }
}

TEST(Base64URLEncoding, UsesTheURLSafeLettersWithoutPadding) {
    EXPECT_EQ(encodeBase64URL(""), "");
    EXPECT_EQ(encodeBase64URL("M"), "TQ");
    EXPECT_EQ(encodeBase64URL("Ma"), "TWE");
    EXPECT_EQ(encodeBase64URL("Man"), "TWFu");
    EXPECT_EQ(encodeBase64URL("\xfb\xff\xbf"), "-_-_");
    EXPECT_EQ(encodeBase64URL("\xfb\xff"), "-_8");
}

// Base64 as documents wrap it: everything outside the alphabet and "=" is passed over, the letters must still make
// whole bytes with padding after them alone.
TEST(Base64SkippingOthers, ReadsWrappedTextAndStillRefusesBrokenGroups) {
    const struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"TWFu", std::string("Man")},
        {"  TW\r\nFu\n\tTW E=\n", std::string("ManMa")},
        {"T*Q=-=", std::string("M")},
        {"\n\n", std::string()},
        {"TQ", std::nullopt},
        {"TWFu TQ== TWFu", std::nullopt},
        {"-_-_", std::string()},
        {"TWE=\n====\n", std::string("Ma")},
        {"TWFu====", std::string("Man")},
        {"TQ=", std::nullopt},
        {"TQ=\n===\n", std::nullopt},
        {"TWFuT===", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeBase64SkippingOthers(c.text), c.bytes) << c.text;
    std::string wrapped;
    const std::string encoded = encodeBase64(std::string(3000, '\x7f'));
    for (std::size_t at = 0; at < encoded.size(); at += 76) wrapped += encoded.substr(at, 76) + "\r\n";
    EXPECT_EQ(decodeBase64SkippingOthers(wrapped), std::string(3000, '\x7f'));
}

}  // namespace
}  // namespace tolvex::text
