/*
 * Covers the handling of long texts: when to ask before sending, how many requests a text takes,
 * and how a preview is shortened. The first two count UTF-16 units, whereas previews count whole
 * characters.
 */
#include <gtest/gtest.h>

#include "TextEngine/LargeText.hpp"

namespace tolvex {
namespace {

std::string emojis(std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) text += "😀";
    return text;
}

TEST(LargeText, LargeTextsCountUtf16UnitsAndWaitForConfirmation) {
    // Exactly 100,000 units is still not large; the limit has to be exceeded.
    const std::string limit(100'000, 'a');
    const std::string over = emojis(50'001);  // 50,001 characters, 100,002 units
    EXPECT_FALSE(LargeText::isLarge(limit));
    EXPECT_TRUE(LargeText::isLarge(over));
    EXPECT_TRUE(LargeText::sendsNow(limit, false));
    EXPECT_FALSE(LargeText::sendsNow(over, false));
    EXPECT_TRUE(LargeText::sendsNow(over, true));
}

TEST(LargeText, ChunkSizesAndRequestCounts) {
    // The larger chunk is used just for true with false; the other two combinations tested give
    // 1500.
    EXPECT_EQ(LargeText::chunkTokens(true, false), 4000);
    EXPECT_EQ(LargeText::chunkTokens(true, true), 1500);
    EXPECT_EQ(LargeText::chunkTokens(false, false), 1500);

    struct Case {
        std::string text;
        int maxTokens;
        std::size_t requests;
    };
    // The count is rounded up and is at least 1, even for an empty text: 2,501 units at 2,500 a
    // request make 2. A token limit of 0 or below falls back to a default instead of dividing by
    // it.
    for (const auto& [text, maxTokens, requests] : {
             Case{std::string(10'000, 'a'), 1000, 4},  // 2,500 units a request
             Case{std::string(10'000, 'a'), 0, 4},     // 3,000 units a request, rounded up
             Case{std::string(10'000, 'a'), -5, 4},
             Case{std::string(2'500, 'a'), 1000, 1},
             Case{std::string(2'501, 'a'), 1000, 2},
             Case{emojis(1'250), 1000, 1},  // 2,500 units
             Case{emojis(1'251), 1000, 2},
             Case{"", 1000, 1},
             Case{"ab", 0, 1},
         }) {
        SCOPED_TRACE(std::to_string(text.size()) + " bytes, " + std::to_string(maxTokens));
        EXPECT_EQ(LargeText::requests(text, maxTokens), requests);
    }
}

TEST(LargeText, PreviewsCutAtCharacters) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string preview;
    };
    // The family and the thumb with its skin tone count as one character each, so a limit of 2
    // keeps both whole. The ellipsis comes on top of the limit and is added when something was
    // cut.
    for (const auto& [text, limit, preview] : {
             Case{"abcdefghij", 4, "abcd…"},
             Case{"abcdefghij", 10, "abcdefghij"},
             Case{"Привет, мир", 6, "Привет…"},
             Case{"👨‍👩‍👧👍🏽ok", 2, "👨‍👩‍👧👍🏽…"},
             Case{"", 0, ""},
         }) {
        EXPECT_EQ(LargeText::preview(text, limit), preview);
    }
}

}  // namespace
}  // namespace tolvex
