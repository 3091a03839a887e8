#include <gtest/gtest.h>

#include "Text/Graphemes.hpp"
#include "support/ThreadsAtOnce.hpp"

namespace tolvex::text {
namespace {

TEST(Graphemes, CountsUserPerceivedCharacters) {
    struct Case {
        const char* text;
        std::size_t count;
    };
    for (auto [text, count] : {Case{"", 0}, Case{"abc", 3}, Case{"e\u0301", 1},        // e + combining acute
                               Case{"\U0001F1FA\U0001F1E6\U0001F1E9\U0001F1EA", 2},    // two flags
                               Case{"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},  // family joined by ZWJ
                               Case{"\U0001F44D\U0001F3FD", 1},                        // thumbs up with skin tone
                               Case{"\r\n", 1}, Case{"\u041F\u0440\u0438", 3}}) {
        EXPECT_EQ(graphemeCount(text), count) << text;
    }
}

TEST(Graphemes, BoundariesAreByteOffsetsEndingWithTheLength) {
    EXPECT_EQ(graphemeBoundaries(""), std::vector<std::size_t>{0});
    EXPECT_EQ(graphemeBoundaries("ae\u0301\U0001F600"), (std::vector<std::size_t>{0, 1, 4, 8}));
}

TEST(Graphemes, PrefixNeverSplitsACharacter) {
    const std::string text = "e\u0301\U0001F1FA\U0001F1E6x";
    EXPECT_EQ(graphemePrefix(text, 0), "");
    EXPECT_EQ(graphemePrefix(text, 1), "e\u0301");
    EXPECT_EQ(graphemePrefix(text, 2), "e\u0301\U0001F1FA\U0001F1E6");
    EXPECT_EQ(graphemePrefix(text, 3), text);
    EXPECT_EQ(graphemePrefix(text, 50), text);
}

TEST(Graphemes, ConvertsBetweenCharacterIndexAndByteOffset) {
    // Characters: a 0-1, é as e + U+0301 1-4, 👍🏽 4-12, b 12-13.
    const std::string text = "ae\u0301\U0001F44D\U0001F3FDb";
    struct Case {
        std::size_t index;
        std::size_t byte;
    };
    for (auto [index, byte] : {Case{0, 0}, Case{1, 1}, Case{2, 4}, Case{3, 12}, Case{4, 13}, Case{9, 13}})
        EXPECT_EQ(graphemeByteOffset(text, index), byte) << "index " << index;
    for (auto [byte, index] : {Case{0, 0}, Case{1, 1}, Case{3, 1},  // the combining accent belongs to é
                               Case{4, 2}, Case{11, 2}, Case{12, 3}, Case{13, 4}, Case{99, 4}})
        EXPECT_EQ(graphemeIndexAtByte(text, byte), index) << "byte " << byte;
}

TEST(Graphemes, IllFormedUtf8CountsOneCharacterPerBadSequence) {
    const std::string bad =
        "a\xFF\xFE"
        "b\xE2\x82";
    EXPECT_EQ(graphemeCount(bad), 5u);
    EXPECT_EQ(graphemeBoundaries(bad), (std::vector<std::size_t>{0, 1, 2, 3, 4, 6}));
    EXPECT_EQ(graphemePrefix(bad, 3), "a\xFF\xFE");
}

TEST(Graphemes, ThreadsBreakingTextsAtOnceEachGetTheirOwnText) {
    // Every thread breaks texts of different lengths and kinds in turn, many times: each answer must be the one its
    // own text gives alone, whatever the other threads break meanwhile.
    const std::vector<std::string> texts{"abc", "e\u0301\U0001F1FA\U0001F1E6x", std::string(300, 'z'),
                                         "\u041F\u0440\u0438\u0301\r\n"};
    const auto answer = [&] {
        std::string made;
        for (int round = 0; round < 300; ++round) {
            for (const std::string& text : texts) {
                for (const std::size_t bound : graphemeBoundaries(text)) made += std::to_string(bound) + ",";
                made += ";";
            }
        }
        return made;
    };
    EXPECT_TRUE(test::threadsAtOnceAnswer(answer, answer()));
}

}  // namespace
}  // namespace tolvex::text
