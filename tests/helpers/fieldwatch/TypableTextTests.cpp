/*
 * Checks the two steps that prepare text for typing: typableText replaces or drops characters that
 * cannot be typed as they are, and typingChunks cuts text into pieces of about 16 UTF-16 units.
 * Expected sizes show where the cuts fall, and joining the pieces again shows that nothing was
 * lost or reordered.
 */
#include <gtest/gtest.h>

#include "TypableText.hpp"

namespace tolvex::fieldwatch {
namespace {

std::vector<std::size_t> sizes(const std::vector<std::u16string>& chunks) {
    std::vector<std::size_t> result;
    for (const auto& chunk : chunks) result.push_back(chunk.size());
    return result;
}

std::u16string joined(const std::vector<std::u16string>& chunks) {
    std::u16string result;
    for (const auto& chunk : chunks) result += chunk;
    return result;
}

TEST(TypableText, LineBreaksAndTabsBecomeSpacesOtherControlsAndFunctionKeysGo) {
    // The escape takes exactly four hex digits, so the e after U+0085 is a letter of its own.
    EXPECT_EQ(typableText(u"a\tb\nc\rd\u0085e"), u"a b c d e");
    EXPECT_EQ(typableText(u"x\u0001\u001F\u007F\u0080\u009Fy"), u"xy");
    // U+F700 and U+F8FF are the ends of the dropped range; their neighbours U+F6FF and U+F900
    // stay.
    EXPECT_EQ(typableText(u"\uF700k\uF8FF\uF6FF\uF900"), u"k\uF6FF\uF900");
    EXPECT_EQ(typableText(u"\u00A0\U0001F600"), u"\u00A0\U0001F600");
    EXPECT_EQ(typableText(u""), u"");
}

TEST(TypingChunks, FortyLettersGoAsSixteenSixteenAndEight) {
    const std::u16string text(40, u'a');
    const auto chunks = typingChunks(text);
    EXPECT_EQ(sizes(chunks), (std::vector<std::size_t>{16, 16, 8}));
    EXPECT_EQ(joined(chunks), text);
}

TEST(TypingChunks, ASurrogatePairIsNeverSplit) {
    // The pair straddles the 16th unit.
    const std::u16string text = std::u16string(15, u'a') + u"\U0001F600" + std::u16string(5, u'b');
    const auto chunks = typingChunks(text);
    // The emoji takes the 16th and 17th units, so the first chunk grows to 17 instead of ending
    // inside it.
    EXPECT_EQ(sizes(chunks), (std::vector<std::size_t>{17, 5}));
    EXPECT_EQ(joined(chunks), text);
}

TEST(TypingChunks, AComposedCharacterStaysWhole) {
    // e + combining acute at units 15 and 16.
    const std::u16string text = std::u16string(15, u'a') + u"e\u0301" + u"zz";
    EXPECT_EQ(sizes(typingChunks(text)), (std::vector<std::size_t>{17, 2}));
}

TEST(TypingChunks, LongCharactersAreCutAtSixtyFourOrBeforeAHighSurrogate) {
    // One base letter with 80 combining marks is one character of 81 units.
    const std::u16string marks = u"a" + std::u16string(80, u'\u0301');
    // Whole characters may exceed 16 units, but only up to 64: 81 = 64 + 17.
    EXPECT_EQ(sizes(typingChunks(marks)), (std::vector<std::size_t>{64, 17}));

    // A character whose 64th unit begins a surrogate pair (a combining mark outside the BMP): cut at 63.
    const std::u16string pairAt63 =
        u"a" + std::u16string(62, u'\u0301') + u"\U0001D167" + std::u16string(10, u'\u0301');
    const auto chunks = typingChunks(pairAt63);
    // The second chunk opens with the whole pair: 2 units and 10 marks make 12.
    EXPECT_EQ(sizes(chunks), (std::vector<std::size_t>{63, 12}));
    EXPECT_EQ(joined(chunks), pairAt63);
}

// Empty text gives no chunk at all, not one empty chunk.
TEST(TypingChunks, NothingForNothing) { EXPECT_TRUE(typingChunks(u"").empty()); }

}  // namespace
}  // namespace tolvex::fieldwatch
