/*
 * Pins down how texts are packed into blocks and how one text is cut back into pieces. `blocks`
 * joins neighbouring texts with a space while they fit a limit, and `cut` splits a text in
 * proportion to the given part lengths, moving each cut to a nearby sentence end, clause end or
 * space. Lengths are counted in visible characters, not bytes. The tables give exact results, and
 * a last test feeds extreme lengths and checks only the rules that hold for any input.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Books/Reader/BookTranslationPieces.hpp"

namespace tolvex {
namespace {

using Texts = std::vector<std::string>;
using Lengths = std::vector<std::int64_t>;

TEST(BookTranslationPieces, BlocksPackTextsUpToTheLimit) {
    // `limit` counts the joining spaces too. With 10, "aaaa" and "bbbb" make 4 + 1 + 4 = 9, and
    // "cc" would bring that to 12, so it starts a new block. A text longer than the limit is not
    // split but stands alone.
    struct Case {
        const char* name;
        Texts texts;
        std::int64_t limit;
        Texts expected;
    };
    // The largest value shows that the length arithmetic does not overflow when compared with the
    // limit.
    const auto top = std::numeric_limits<std::int64_t>::max();
    // Only empty texts are dropped. White space counts as text: "a", two spaces and "b" give four
    // spaces between the letters, two of them from the joins. In the "characters" row, four
    // accented letters, a space and five flags make exactly 10.
    const std::vector<Case> cases{
        {"packed and cut", {"aaaa", "bbbb", "cc"}, 10, {"aaaa bbbb", "cc"}},
        {"exactly the limit", {"aaaa", "bbbbb"}, 10, {"aaaa bbbbb"}},
        {"a long text alone", {std::string(20, 'x')}, 10, {std::string(20, 'x')}},
        {"a long text after another", {"a", std::string(20, 'x'), "b"}, 10, {"a", std::string(20, 'x'), "b"}},
        {"empty texts vanish", {"", "a", "", "b", ""}, 10, {"a b"}},
        {"white space is kept", {"a", "  ", "b"}, 10, {"a    b"}},
        {"no texts", {}, 10, {}},
        {"only empty texts", {"", ""}, 10, {}},
        // Characters, not bytes or code points: "é" with its accent and a flag are one character each.
        {"characters", {"e\u0301e\u0301e\u0301e\u0301", "🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷"}, 10, {"e\u0301e\u0301e\u0301e\u0301 🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷"}},
        {"the largest limit", {"a", "b"}, top, {"a b"}},
        {"a negative limit", {"a", "b"}, -1, {"a", "b"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(BookTranslationPieces::blocks(test.texts, test.limit), test.expected) << test.name;
    }
    // Fixes the block size itself, so that changing it is a deliberate step.
    EXPECT_EQ(BookTranslationPieces::blockLimit, 1500);
}

TEST(BookTranslationPieces, CutsFollowThePartsAndMoveToSentenceEnds) {
    // `parts` are relative weights, not character counts, and `before` is the weight of the
    // context in front of the first part. The text up to that first cut belongs to no part and is
    // left out of the result.
    struct Case {
        const char* name;
        std::string text;
        Lengths parts;
        std::int64_t before;
        Texts expected;
    };
    // Forty characters without a space or stop, so no cut inside them can move and it falls
    // exactly where the proportion puts it.
    const std::string half(40, 'x');
    // In the context row the weights are 40, 20 and 20 over 87 characters. The first cut aims at
    // 87 * 40 / 80 = 43.5 and moves past the stop at 46; the second aims at 65.25 and falls at 65.
    // After the space, 65 - 47 = 18 characters remain for the first piece and 87 - 65 = 22 for the
    // second. In the tie row the target is 4 and the stops end at 2 and 6, so 2 wins.
    const std::vector<Case> cases{
        {"no parts", "One. Two.", {}, 0, {}},
        {"only spaces", "    ", {5, 5}, 0, {"", ""}},
        {"two sentences", "One. Two.", {4, 4}, 0, {"One.", "Two."}},
        {"more parts than room", "ab", {1, 1, 1}, 0, {"", "a", "b"}},
        {"trimmed first", "  \n One. Two. \t", {4, 4}, 0, {"One.", "Two."}},
        {"a sentence end before a clause end", "Aaaa, bbb. Ccc dd", {8, 8}, 0, {"Aaaa, bbb.", "Ccc dd"}},
        {"a clause end before a space", "Aaaa bbb, ccc dd", {8, 8}, 0, {"Aaaa bbb,", "ccc dd"}},
        {"a space when nothing else", "Aaaa bbb ccc dd", {8, 8}, 0, {"Aaaa bbb", "ccc dd"}},
        {"a hard cut without spaces", "abcdefgh", {4, 4}, 0, {"abcd", "efgh"}},
        {"the last part keeps a character", "abcdefgh", {100, 1}, 0, {"abcdefg", "h"}},
        {"closers stay with their sentence", "«Ah!» Oh yes no", {6, 6}, 0, {"«Ah!»", "Oh yes no"}},
        {"a decimal point is no end", "It is 3.5 or four", {9, 9}, 0, {"It is 3.5", "or four"}},
        {"a full-width stop needs no space", "你好。再见了吧", {2, 5}, 0, {"你好。", "再见了吧"}},
        {"an ASCII stop before a letter", "ab.cdef", {2, 5}, 0, {"ab", ".cdef"}},
        {"a stop at the very end", "Hello there.", {6, 6}, 0, {"Hello", "there."}},
        // 87 characters: the first cut goes to the stop near 44, the second falls hard at 65.
        {"the context share dropped",
         half + " Ende. " + half,
         {20, 20},
         40,
         {std::string(18, 'x'), std::string(22, 'x')}},
        {"the nearest candidate", "a. b. c. d. e. f. g. h.", {4, 4}, 0, {"a. b. c. d.", "e. f. g. h."}},
        {"a tie goes to the earlier", "a. bb. c", {4, 4}, 0, {"a.", "bb. c"}},
        // Characters: each "é" written with its accent and each flag is one character, so the cut falls between
        // the fourth and fifth of eight.
        {"characters", "e\u0301e\u0301🇫🇷🇫🇷e\u0301e\u0301🇫🇷🇫🇷", {4, 4}, 0, {"e\u0301e\u0301🇫🇷🇫🇷", "e\u0301e\u0301🇫🇷🇫🇷"}},
    };
    for (const Case& test : cases) {
        // Compares the whole list, so empty pieces count: "ab" for three parts must give "", "a",
        // "b" and not just two pieces.
        EXPECT_EQ(BookTranslationPieces::cut(test.text, test.parts, test.before), test.expected) << test.name;
    }
}

TEST(BookTranslationPieces, AnyLengthsGiveExactlyOnePiecePerPart) {
    const auto top = std::numeric_limits<std::int64_t>::max();
    const auto bottom = std::numeric_limits<std::int64_t>::min();
    // Three times the largest value overflows a 64-bit sum, and negative or all-zero lengths leave
    // no usable proportion. None of these may change the number of pieces.
    const std::vector<std::pair<Lengths, std::int64_t>> cases{
        {{top, top, top}, top},
        {{bottom, top, bottom}, bottom},
        {{0, 0, 0, 0}, 0},
        {{-5, -5}, -5},
        {{1}, top},
        {{top, 1}, bottom},
        {Lengths(50, 1), 0},
        {{3, 0, 3}, 2},
    };
    // Two-byte letters, a dash and several kinds of stops offer many cut places, and a cut in the
    // middle of a character would show up in the comparison below.
    const std::string text = "Один. Два, три: четыре — пять! Шесть? Семь";
    for (const auto& [parts, before] : cases) {
        const Texts pieces = BookTranslationPieces::cut(text, parts, before);
        // One piece per part, even for a part of length zero, keeps piece and part matched by
        // index.
        EXPECT_EQ(pieces.size(), parts.size()) << parts.size() << " " << before;
        std::string joined;
        for (const std::string& piece : pieces) joined += piece;
        // Every piece is a part of the text in order: nothing is made up or repeated.
        std::string letters;
        // Spaces are removed from both sides because pieces are trimmed at the cuts, so the joined
        // pieces lack spaces that the text has.
        for (const char c : text) letters += c == ' ' ? "" : std::string(1, c);
        std::string kept;
        for (const char c : joined) kept += c == ' ' ? "" : std::string(1, c);
        // A search and not an equality: the share of `before` is missing at the front, so the
        // pieces form one unbroken run somewhere within the text.
        EXPECT_NE(letters.find(kept), std::string::npos) << before;
    }
}

}  // namespace
}  // namespace tolvex
