#include <gtest/gtest.h>

#include <cstdint>

#include "Text/Utf16.hpp"

namespace tolvex::text {
namespace {

// Bytes: a 0, é 1-2, € 3-5, 😀 6-9, b 10 (11 bytes). UTF-16: a 0, é 1, € 2, 😀 3-4, b 5 (6 units).
const std::string mixed = "a\u00e9\u20ac\U0001F600b";

TEST(Utf16, CountsUnitsNotBytesOrCodePoints) {
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length("abc"), 3u);
    EXPECT_EQ(utf16Length(mixed), 6u);
    EXPECT_EQ(utf16Length("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 8u);
}

TEST(Utf16, ConvertsUtf16OffsetsToBytes) {
    struct Case {
        std::size_t utf16;
        std::size_t byte;
    };
    for (auto [utf16, byte] :
         {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 6}, Case{4, 6},  // between the surrogates of 😀: back to its start
          Case{5, 10}, Case{6, 11}, Case{7, 11}, Case{SIZE_MAX, 11}}) {
        EXPECT_EQ(utf16OffsetToByteOffset(mixed, utf16), byte) << "UTF-16 offset " << utf16;
    }
}

TEST(Utf16, ConvertsByteOffsetsToUtf16) {
    struct Case {
        std::size_t byte;
        std::size_t utf16;
    };
    for (auto [byte, utf16] : {Case{0, 0}, Case{1, 1}, Case{2, 1},              // inside é
                               Case{3, 2}, Case{5, 2}, Case{6, 3}, Case{9, 3},  // inside 😀
                               Case{10, 5}, Case{11, 6}, Case{99, 6}}) {
        EXPECT_EQ(byteOffsetToUtf16Offset(mixed, byte), utf16) << "byte offset " << byte;
    }
}

TEST(Utf16, OffsetsRoundTripAtCodePointBoundaries) {
    for (std::size_t utf16 : {0u, 1u, 2u, 3u, 5u, 6u})
        EXPECT_EQ(byteOffsetToUtf16Offset(mixed, utf16OffsetToByteOffset(mixed, utf16)), utf16);
}

TEST(Utf16, SubstringsByUtf16RangeAreClamped) {
    struct Case {
        std::size_t location;
        std::size_t length;
        const char* expected;
    };
    for (auto [location, length, expected] :
         {Case{0, 1, "a"}, Case{1, 2, "\u00e9\u20ac"}, Case{3, 2, "\U0001F600"},
          Case{3, 1, ""},             // the first half of a pair alone holds no character
          Case{4, 2, "\U0001F600b"},  // starting mid-pair takes the whole pair
          Case{3, 3, "\U0001F600b"}, Case{0, 100, mixed.c_str()}, Case{5, SIZE_MAX, "b"}, Case{6, 1, ""},
          Case{100, 5, ""}, Case{2, 0, ""}}) {
        EXPECT_EQ(utf16Substring(mixed, location, length), expected) << location << "," << length;
    }
}

TEST(Utf16, SuffixesMovePastAPairTheyWouldSplit) {
    struct Case {
        std::size_t utf16;
        std::string suffix;
    };
    for (const auto& [utf16, suffix] : {Case{0, mixed}, Case{2, "\u20ac\U0001F600b"}, Case{3, "\U0001F600b"},
                                        Case{4, "b"},  // between the surrogates of 😀: past it
                                        Case{5, "b"}, Case{6, ""}, Case{SIZE_MAX, ""}}) {
        EXPECT_EQ(utf16Suffix(mixed, utf16), suffix) << "UTF-16 offset " << utf16;
    }
}

TEST(Utf16, AdjacentRangesCoverTheTextWithoutOverlap) {
    // Whatever the cut point, the two sides rejoin to the whole text.
    for (std::size_t cut = 0; cut <= 6; ++cut)
        EXPECT_EQ(utf16Substring(mixed, 0, cut) + utf16Substring(mixed, cut, SIZE_MAX), mixed) << cut;
}

TEST(Utf16, ConvertsToUtf16AndBack) {
    std::u16string units = toUtf16(mixed);
    EXPECT_EQ(units, u"a\u00e9\u20ac\U0001F600b");
    EXPECT_EQ(fromUtf16(units), mixed);
    EXPECT_EQ(toUtf16(""), u"");
    EXPECT_EQ(fromUtf16(u""), "");
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
    std::u16string lone = u"a";
    lone += char16_t(0xD83D);  // lead without trail
    lone += u"b";
    lone += char16_t(0xDE00);  // trail without lead
    EXPECT_EQ(fromUtf16(lone), "a\uFFFDb\uFFFD");
}

TEST(Utf16, IllFormedUtf8CountsOneReplacementPerBadSequence) {
    // \xFF is never valid; \xC3 lacks its trail byte; \xE2\x82 is a sequence cut off at the end.
    const std::string bad =
        "a\xFF\xC3"
        "b\xE2\x82";
    EXPECT_EQ(toUtf16(bad), u"a\uFFFD\uFFFDb\uFFFD");
    EXPECT_EQ(utf16Length(bad), 5u);
    EXPECT_EQ(utf16OffsetToByteOffset(bad, 2), 2u);
    EXPECT_EQ(utf16OffsetToByteOffset(bad, 4), 4u);
    EXPECT_EQ(utf16OffsetToByteOffset(bad, 5), 6u);
    EXPECT_EQ(byteOffsetToUtf16Offset(bad, 5), 4u);
    EXPECT_EQ(utf16Substring(bad, 1, 3),
              "\xFF\xC3"
              "b");
    EXPECT_EQ(fromUtf16(toUtf16(bad)), "a\uFFFD\uFFFDb\uFFFD");
}

TEST(Utf16, MapsEveryUnitPositionToItsCodePointsBytes) {
    Utf16WithOffsets mapped = toUtf16WithOffsets(mixed);
    EXPECT_EQ(mapped.units, toUtf16(mixed));
    EXPECT_EQ(mapped.byteOffsets, (std::vector<std::size_t>{0, 1, 3, 6, 6, 10, 11}));
    for (std::size_t utf16 = 0; utf16 <= mapped.units.size(); ++utf16)
        EXPECT_EQ(mapped.byteOffsets[utf16], utf16OffsetToByteOffset(mixed, utf16));
    EXPECT_EQ(toUtf16WithOffsets("").byteOffsets, std::vector<std::size_t>{0});
}

}  // namespace
}  // namespace tolvex::text
