/*
 * Checks reading UTF-8 one code point at a time, forward and backward, and sorting code points
 * into classes. A CodePoint carries its value together with the byte offset and length it was read
 * from, so a caller can walk a text by offsets. Ill-formed bytes read as U+FFFD with a length of
 * at least one, which keeps such a walk moving to the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Text/CodePoints.hpp"

namespace tolvex::text {
namespace {

TEST(CodePoints, DecodesForwardAndBackward) {
    const std::string text = "a\u00e9\U0001F600";  // bytes: a 0, é 1-2, 😀 3-6
    CodePoint emoji = codePointAt(text, 3);
    EXPECT_EQ(emoji.value, U'\U0001F600');
    EXPECT_EQ(emoji.offset, 3u);
    EXPECT_EQ(emoji.length, 4u);
    // The offset given is where the wanted character ends: the one before byte 3 is é, two bytes
    // long from byte 1. Likewise 7, the size of the text, finds its last character.
    CodePoint before = codePointBefore(text, 3);
    EXPECT_EQ(before.value, U'\u00e9');
    EXPECT_EQ(before.offset, 1u);
    EXPECT_EQ(before.length, 2u);
    EXPECT_EQ(codePointBefore(text, 7).value, U'\U0001F600');
    EXPECT_EQ(codePointBefore(text, 1).value, U'a');
}

TEST(CodePoints, IllFormedSequencesReadAsReplacementAndAlwaysAdvance) {
    // lone continuation, overlong encoding of "/", surrogate encoded in UTF-8, cut-off sequence
    const std::string bad =
        "\x80"
        "\xC0\xAF"
        "\xED\xA0\x80"
        "\xF0\x9F\x98";
    std::vector<CodePoint> points;
    forEachCodePoint(bad, [&](CodePoint point) { points.push_back(point); });
    ASSERT_FALSE(points.empty());
    std::size_t covered = 0;
    // covered is where the previous point ended, and each point must begin right there, so no byte
    // is skipped or read twice. How many points the bad bytes make is left open; their lengths
    // must add up to all 9 bytes.
    for (const CodePoint& point : points) {
        EXPECT_EQ(point.value, U'\uFFFD');
        EXPECT_EQ(point.offset, covered);
        EXPECT_GE(point.length, 1u);
        covered += point.length;
    }
    EXPECT_EQ(covered, bad.size());
    EXPECT_EQ(points.back().length, 3u);  // the cut-off emoji is one bad sequence
    EXPECT_EQ(codePointBefore(bad, bad.size()).value, U'\uFFFD');
}

TEST(CodePoints, ClassifiesByUnicodeProperties) {
    struct Case {
        char32_t c;
        bool letter, digit, number, whitespace, newline;
    };
    // The classes overlap: a digit is also a number, but ½ and the Roman numeral are numbers
    // without being digits, and a newline is whitespace as well. A combining mark is no letter by
    // itself.
    for (auto [c, letter, digit, number, whitespace, newline] :
         {Case{U'a', true, false, false, false, false}, Case{U'\u042F', true, false, false, false, false},  // Я
          Case{U'\u4E2D', true, false, false, false, false},                                                // 中
          Case{U'\u0301', false, false, false, false, false},  // combining mark
          Case{U'7', false, true, true, false, false},
          Case{U'\u0663', false, true, true, false, false},   // Arabic-Indic three
          Case{U'\u00BD', false, false, true, false, false},  // ½
          Case{U'\u216B', false, false, true, false, false},  // Roman numeral twelve
          Case{U' ', false, false, false, true, false}, Case{U'\t', false, false, false, true, false},
          Case{U'\u00A0', false, false, false, true, false}, Case{U'\u3000', false, false, false, true, false},
          Case{U'\u200B', false, false, false, false, false},  // zero-width space is a format character
          Case{U'\n', false, false, false, true, true}, Case{U'\r', false, false, false, true, true},
          Case{U'\u2028', false, false, false, true, true}, Case{U'_', false, false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
        EXPECT_EQ(isLetter(c), letter);
        EXPECT_EQ(isDigit(c), digit);
        EXPECT_EQ(isNumber(c), number);
        EXPECT_EQ(isWhitespace(c), whitespace);
        EXPECT_EQ(isNewline(c), newline);
    }
}

}  // namespace
}  // namespace tolvex::text
