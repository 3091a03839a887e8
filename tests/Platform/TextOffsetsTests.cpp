/*
 * Checks the conversion between UTF-16 positions in a text and the offsets a toolkit counts, which
 * may be UTF-16 units or whole code points. The toolkit's name selects the unit, and a converter
 * built from that unit and a text maps both ways, clamping at the ends. A separate function
 * measures UTF-8 text in either unit.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Platform/TextOffsets.hpp"

namespace tolvex::platform {
namespace {

// "a😀b😀c": units a=0, 😀=1-2, b=3, 😀=4-5, c=6; code points a=0, 😀=1, b=2, 😀=3, c=4.
const std::u16string sample = u"a\U0001F600b\U0001F600c";

TEST(TextOffsets, QtCountsInUtf16UnitsOthersInCodePoints) {
    EXPECT_EQ(offsetUnitOfToolkit("Qt"), OffsetUnit::utf16);
    EXPECT_EQ(offsetUnitOfToolkit("GTK"), OffsetUnit::codePoint);
    EXPECT_EQ(offsetUnitOfToolkit(""), OffsetUnit::codePoint);
}

// A failed comparison of units names them.
TEST(TextOffsets, UnitsPrintAsTheirNames) {
    EXPECT_EQ(testing::PrintToString(OffsetUnit::utf16), "utf16");
    EXPECT_EQ(testing::PrintToString(std::optional(OffsetUnit::codePoint)), "(codePoint)");
}

TEST(TextOffsets, CodePointOffsetsBecomeUtf16PositionsAndBack) {
    const TextOffsets offsets(OffsetUnit::codePoint, sample);
    EXPECT_EQ(offsets.offsetCount(), 5);
    // Indexed by code point offset: offset 2 is the "b", which stands at unit 3 because the pair
    // before it fills units 1 and 2. The sixth entry is the end of the text, so the loop runs
    // through 5.
    const long positions[] = {0, 1, 3, 4, 6, 7};
    for (long offset = 0; offset <= 5; ++offset) {
        EXPECT_EQ(offsets.position(offset), positions[offset]) << offset;
        EXPECT_EQ(offsets.offset(positions[offset]), offset) << offset;
    }
    // Between the two units of a pair: the character the pair makes.
    EXPECT_EQ(offsets.offset(2), 1);
    EXPECT_EQ(offsets.offset(5), 3);
    // Clamped to the stretch.
    EXPECT_EQ(offsets.position(-2), 0);
    EXPECT_EQ(offsets.position(9), 7);
    EXPECT_EQ(offsets.offset(-1), 0);
    EXPECT_EQ(offsets.offset(70), 5);
}

TEST(TextOffsets, Utf16OffsetsArePositions) {
    const TextOffsets offsets(OffsetUnit::utf16, sample);
    EXPECT_EQ(offsets.offsetCount(), 7);
    for (long at = 0; at <= 7; ++at) {
        EXPECT_EQ(offsets.position(at), at);
        EXPECT_EQ(offsets.offset(at), at);
    }
    EXPECT_EQ(offsets.position(8), 7);
}

TEST(TextOffsets, LengthsOfUtf8TextInEachUnit) {
    // The literal is split because a hex escape takes in every hex digit that follows, so "\x80b"
    // would be read as one escape.
    EXPECT_EQ(offsetLength(OffsetUnit::codePoint,
                           "a\xF0\x9F\x98\x80"
                           "b"),
              3);
    EXPECT_EQ(offsetLength(OffsetUnit::utf16,
                           "a\xF0\x9F\x98\x80"
                           "b"),
              4);
    EXPECT_EQ(offsetLength(OffsetUnit::codePoint, "h\xC3\xA9"), 2);
    EXPECT_EQ(offsetLength(OffsetUnit::utf16, ""), 0);
}

}  // namespace
}  // namespace tolvex::platform
