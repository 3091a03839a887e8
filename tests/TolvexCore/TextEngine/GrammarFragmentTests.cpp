/*
 * Exercises how a piece of text is chosen for a grammar check and how the corrected text is put
 * back. Strings are UTF-8, while offsets and lengths are UTF-16 units, so many cases sit where the
 * two disagree or where a cut would split a character. Selection comes in an on-demand form,
 * driven by caret and selection, and an automatic form that may yield nothing. Replacement comes
 * as a tail plan, which runs to the end of the old text, and a range plan, which covers just the
 * changed middle. The random test applies both plans to generated pairs and checks the caret
 * mapping on the same data.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Text/Graphemes.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/GrammarFragment.hpp"

namespace tolvex {

// Stays in tolvex, outside the anonymous namespace, because gtest finds it by argument-dependent
// lookup; without it a failed comparison would not show the fields readably.
void PrintTo(const TextFragment& fragment, std::ostream* out) {
    *out << "{" << fragment.start << ", " << fragment.end << ", \"" << fragment.text << "\"}";
}

void PrintTo(const ReplacementPlan& plan, std::ostream* out) {
    *out << "{" << plan.start << ", " << plan.length << ", " << plan.deleteCount << ", \"" << plan.insertText << "\"}";
}

namespace {

using namespace TextAssist;

// A count of zero or less gives an empty string.
std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += piece;
    return text;
}

// Returned signed to compare directly with the signed offsets in fragments and plans. "мир" is 3
// units though 6 bytes, and "😀" is 2 units though one character.
long units(std::string_view text) { return static_cast<long>(text::utf16Length(text)); }

TEST(GrammarFragment, OnDemandFragmentIsTheSelectionTheWholeTextOrTheCaretsLine) {
    const std::string line4000(4000, 'a');
    const std::string line4001(4001, 'a');
    // The emoji fills units 3999 and 4000, so a cut at 4000 would leave half a surrogate pair; the
    // fragment has to end at 3999.
    const std::string emojiAtTheCut = std::string(3999, 'a') + "😀b";
    // Here "e" is unit 3999 and its combining accent unit 4000. A cut at 4000 would split no
    // surrogate pair but would part the accent from its letter, so the cut moves back to 3999 too.
    const std::string accentAtTheCut = std::string(3999, 'a') + "e\u0301b";
    struct Case {
        std::string name, text;
        // The selection is taken to end at the caret, so its start is cursor − selLength: 11 − 3 =
        // 8 in the Cyrillic case.
        long cursor, selLength;
        bool windowed;
        TextFragment fragment;
    };
    for (const auto& [name, text, cursor, selLength, windowed, fragment] : {
             // The start is clamped to 0: 3 − 5 is negative, which leaves "Hel". An out-of-range
             // caret is clamped before the length is subtracted, so 99 becomes 5 and the start is
             // 5 − 2 = 3.
             Case{"selection ends at the caret", "Hello world", 3, 5, false, {0, 3, "Hel"}},
             Case{"selection of Cyrillic", "Привет, мир", 11, 3, false, {8, 11, "мир"}},
             Case{"caret clamped to the end", "Hello", 99, 2, false, {3, 5, "lo"}},
             Case{"caret clamped to the start", "Hello", -4, 2, false, {0, 0, ""}},
             Case{"one short line is sent whole", "Hello world", 2, 0, false, {0, 11, "Hello world"}},
             Case{"4000 units are sent whole", line4000, 7, 0, false, {0, 4000, line4000}},
             Case{"4001 units: the line cut at 4000", line4001, 7, 0, false, {0, 4000, line4000}},
             Case{"a window sends only the caret's line", "Hello world", 2, 0, true, {0, 11, "Hello world"}},
             Case{"a line break: the caret's line", "first line\nsecond 中文", 14, 0, false, {11, 20, "second 中文"}},
             Case{"caret at a line's end", "first line\r\nsecond", 10, 0, false, {0, 10, "first line"}},
             Case{"caret on an empty line", "ab\n\ncd", 3, 0, false, {3, 3, ""}},
             Case{"the cut before an emoji", emojiAtTheCut, 0, 0, false, {0, 3999, std::string(3999, 'a')}},
             Case{"the cut before an accented letter", accentAtTheCut, 0, 0, false, {0, 3999, std::string(3999, 'a')}},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(onDemandFragment(text, cursor, selLength, windowed, onDemandMaxChars), fragment);
    }
}

// With a selection, a line break inside the fragment calls for pasting. With a selection length of
// 0 the line break does not matter, and a true last argument gives true in both rows that pass it.
TEST(GrammarFragment, OnDemandResultIsPastedOverASelectionThatSpansLines) {
    const TextFragment oneLine{0, 5, "Hello"};
    const TextFragment twoLines{0, 11, "Hello\nworld"};
    // U+2029, the paragraph separator, counts as a line break just like \n. It is one unit, so the
    // end offset stays 11.
    const TextFragment paragraphs{0, 11, "Hello\u2029world"};
    EXPECT_FALSE(onDemandPastesOverSelection(oneLine, 5, false));
    EXPECT_TRUE(onDemandPastesOverSelection(oneLine, 5, true));
    EXPECT_TRUE(onDemandPastesOverSelection(twoLines, 11, false));
    EXPECT_TRUE(onDemandPastesOverSelection(paragraphs, 11, false));
    EXPECT_FALSE(onDemandPastesOverSelection(twoLines, 0, false));
    EXPECT_TRUE(onDemandPastesOverSelection(twoLines, 0, true));
}

TEST(GrammarFragment, AutomaticFragmentEndsAtTheCaretAndNeedsTwoTokensAndSixLetters) {
    // One unit longer than the 420-unit window before the caret, so the fragment starts at 1. The
    // commas alone divide it into the two tokens it needs.
    const std::string noBreaks = "z" + repeated("abcd,", 84);  // 421 units, no white space, no sentence mark
    // 447 units, so the window opens at 27, inside the run of x. The word "tail." starts at 431,
    // yet the fragment starts at 437: a sentence start is preferred to an earlier word start.
    const std::string afterSentence = std::string(430, 'x') + " tail. Next words";
    // With no sentence mark in the window, the fragment starts after the first space, at 431, and
    // the cut-off run of x is dropped.
    const std::string afterSpace = std::string(430, 'x') + " next words here";
    struct Case {
        std::string name, text;
        long cursor;
        // No value means there is nothing to check. A caret past the end also gives no value here,
        // whereas the on-demand selection clamps it.
        std::optional<TextFragment> fragment;
    };
    for (const auto& [name, text, cursor, fragment] : {
             Case{"one token", "Hi", 2, std::nullopt},
             Case{"fewer than six letters", "a b c", 5, std::nullopt},
             Case{"six letters in two tokens", "abc def", 7, TextFragment{0, 7, "abc def"}},
             Case{"Cyrillic", "Привет, мир", 11, TextFragment{0, 11, "Привет, мир"}},
             Case{"digits are tokens, not letters", "ab 12 cd 34", 11, std::nullopt},
             Case{"the caret's line only", "First line.\nsecond line here", 28,
                  TextFragment{12, 28, "second line here"}},
             Case{"up to the caret", "the quick brown fox", 15, TextFragment{0, 15, "the quick brown"}},
             Case{"empty text", "", 0, std::nullopt},
             Case{"caret at the start", "hello world", 0, std::nullopt},
             Case{"caret past the end", "hello world", 12, std::nullopt},
             Case{"the whole window", noBreaks, 421, TextFragment{1, 421, noBreaks.substr(1)}},
             Case{"from the first sentence in the window", afterSentence, units(afterSentence),
                  TextFragment{units(afterSentence) - 10, units(afterSentence), "Next words"}},
             Case{"from the first word in the window", afterSpace, units(afterSpace),
                  TextFragment{431, units(afterSpace), "next words here"}},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(selectGrammarFragment(text, cursor), fragment);
    }
}

// Emoji number k, from 0, fills units 2 + 2k and 3 + 2k, so unit 95 is the second half of number
// 46. The fragment starts at 96 with number 47, which leaves 250 − 47 = 203 emojis.
TEST(GrammarFragment, AWindowStartingInsideAnEmojiStartsAfterIt) {
    // The window's first unit (515 − 420 = 95) is the second half of an emoji's surrogate pair.
    const std::string text = "ab" + repeated("😀", 250) + ",hello,worlds";
    // 2 + 250 × 2 + 13 = 515. Asserted first because the expected numbers below depend on it.
    ASSERT_EQ(units(text), 515);
    const auto fragment = selectGrammarFragment(text, 515);
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment->start, 96);
    EXPECT_EQ(fragment->text, repeated("😀", 203) + ",hello,worlds");
}

// The plan keeps the common beginning and replaces everything after it. Its length is in UTF-16
// units, while deleteCount is in whole characters: the family emoji is 8 units but one deletion.
// Where old and new differ only inside a character, the start moves back to that character's
// beginning, as with "😀" and "😁", which share their first surrogate.
TEST(GrammarFragment, TailPlanRetypesFromTheFirstChangedCharacter) {
    struct Case {
        std::string name;
        long start;
        std::string oldText, newText;
        ReplacementPlan plan;
    };
    for (const auto& [name, start, oldText, newText, plan] : {
             Case{"a swapped letter", 10, "teh cat", "the cat", {11, 6, 6, "he cat"}},
             Case{"Cyrillic", 0, "превет мир", "привет мир", {2, 8, 8, "ивет мир"}},
             Case{"unchanged", 4, "same", "same", {8, 0, 0, ""}},
             Case{"only an emoji's low surrogate changes", 0, "ok 😀", "ok 😁", {3, 2, 1, "😁"}},
             Case{"only an accent changes", 0, "cafe\u0301", "cafe\u0300", {3, 2, 1, "e\u0300"}},
             Case{"the last member of an emoji sequence changes",
                  0,
                  "hi 👨‍👩‍👧",
                  "hi 👨‍👩‍👦",
                  {3, 8, 1, "👨‍👩‍👦"}},
             Case{"CJK", 0, "我爱北京", "我爱上海", {2, 2, 2, "上海"}},
             Case{"a shorter text", 0, "cats", "cat", {3, 1, 1, ""}},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(planTailReplacement(start, oldText, newText), plan);
    }
}

// Common text is kept at both ends, and deleteCount is −1. The range stays non-empty whenever the
// old text has something to take: "the cat" to "the big cat" changes nothing old, so the space at
// 3 is replaced by " big ". At the start the following character is taken instead, and unchanged
// text replaces its last character with itself.
TEST(GrammarFragment, RangePlanReplacesTheChangedMiddle) {
    struct Case {
        std::string name;
        long start;
        std::string oldText, newText;
        ReplacementPlan plan;
    };
    for (const auto& [name, start, oldText, newText, plan] : {
             Case{"an insertion takes the character before it", 0, "the cat", "the big cat", {3, 1, -1, " big "}},
             Case{"an insertion at the start takes the first character", 0, "cat", "the cat", {0, 1, -1, "the c"}},
             Case{"a swapped pair of letters", 5, "teh cat", "the cat", {6, 2, -1, "he"}},
             Case{"a deletion", 0, "the big cat", "the cat", {4, 4, -1, ""}},
             Case{"a changed low surrogate takes the whole emoji", 0, "a😀b", "a😁b", {1, 2, -1, "😁"}},
             Case{"an insertion after an emoji takes the emoji", 0, "😀x", "😀!x", {0, 2, -1, "😀!"}},
             Case{"an insertion before an emoji takes the emoji", 0, "😀x", "y😀x", {0, 2, -1, "y😀"}},
             Case{"a suffix starting inside an emoji", 0, "😀", "😁😀", {0, 2, -1, "😁😀"}},
             Case{"an empty old text", 7, "", "abc", {7, 0, -1, "abc"}},
             Case{"unchanged", 0, "abc", "abc", {2, 1, -1, "c"}},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(planRangeReplacement(start, oldText, newText), plan);
    }
}

TEST(GrammarFragment, CaretAfterReplacementMovesStaysOrIsLost) {
    // Three units give way to five, so a caret beyond the range moves by 2: 18 becomes 20. A caret
    // at the range's start stays where it is.
    const ReplacementPlan plan{10, 3, -1, "hello"};
    struct Case {
        long caret;
        std::optional<long> after;
    };
    for (const auto& [caret, after] : {
             Case{5, 5},
             Case{10, 10},
             Case{11, std::nullopt},  // inside the replaced range
             Case{12, std::nullopt},
             Case{13, std::nullopt},  // right after the range: lands at the end of the typed text
             Case{18, 20},
         }) {
        SCOPED_TRACE(caret);
        EXPECT_EQ(caretAfterReplacement(plan, caret), after);
    }
    // With an empty range, offset 10 is both its start and its end, and the rule for the end wins:
    // no value.
    EXPECT_EQ(caretAfterReplacement({10, 0, 0, "ab"}, 10), std::nullopt);
    EXPECT_EQ(caretAfterReplacement({10, 0, 0, "😀"}, 12), 14);  // the emoji counts two units
}

// Random pairs of texts made of pieces that are easy to split wrongly.
std::string randomText(std::mt19937& random, int maxPieces) {
    // The pieces share parts on purpose: both emojis have the same first surrogate, the accented
    // letters the same "e", and the families all but the last member. The lone accent attaches to
    // whatever precedes it, so joining pieces can move character boundaries.
    static const std::vector<std::string> pieces = {
        "a", "b",     " ", "й", "中", "😀", "😁", "e\u0301", "e\u0300", "👨‍👩‍👧", "👨‍👩‍👦",
        "!", "\u0301"};
    std::uniform_int_distribution<int> count(0, maxPieces);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::string text;
    for (int k = count(random); k > 0; --k) text += pieces[piece(random)];
    return text;
}

// Replaces a random run of characters with up to three pieces. Equal ends give a pure insertion,
// and an empty replacement gives a deletion. An empty text must still have one boundary, or size()
// − 1 would wrap around.
std::string edited(std::mt19937& random, const std::string& text) {
    const auto boundaries = text::graphemeBoundaries(text);
    std::uniform_int_distribution<std::size_t> at(0, boundaries.size() - 1);
    std::size_t from = boundaries[at(random)];
    std::size_t to = boundaries[at(random)];
    if (from > to) std::swap(from, to);
    return text.substr(0, from) + randomText(random, 3) + text.substr(to);
}

// An offset lies inside a pair when the unit at it is a low surrogate, 0xDC00 to 0xDFFF. The two
// ends of the text never do.
bool splitsAPair(const std::u16string& text, long at) {
    return at > 0 && at < static_cast<long>(text.size()) && text[at] >= 0xDC00 && text[at] <= 0xDFFF;
}

// Applies the plan in UTF-16, the unit its offsets are in, and compares the outcome with the new
// text. The bounds are asserted first because replace throws on a start past the end; a failed
// ASSERT leaves just this helper, which therefore returns void.
void expectPlanTurnsOldIntoNew(const std::string& oldText, const std::string& newText, const ReplacementPlan& plan) {
    std::u16string result = text::toUtf16(oldText);
    ASSERT_GE(plan.start, 0);
    ASSERT_LE(plan.start + plan.length, static_cast<long>(result.size()));
    EXPECT_FALSE(splitsAPair(result, plan.start));
    EXPECT_FALSE(splitsAPair(result, plan.start + plan.length));
    result.replace(plan.start, plan.length, text::toUtf16(plan.insertText));
    EXPECT_EQ(text::fromUtf16(result), newText);

    // Where the caret lands: the text on its side of the edit is still there around it.
    const std::u16string before = text::toUtf16(oldText);
    for (long caret = 0; caret <= static_cast<long>(before.size()); ++caret) {
        if (splitsAPair(before, caret)) continue;
        const auto after = caretAfterReplacement(plan, caret);
        const bool inside = caret > plan.start && caret < plan.start + plan.length;
        // A lost caret is accepted inside the range, at its end, or at its start when nothing is
        // typed, since start and end of the typed text then coincide.
        if (!after) {
            const long typed = static_cast<long>(text::utf16Length(plan.insertText));
            EXPECT_TRUE(inside || caret == plan.start + plan.length || (caret == plan.start && typed == 0)) << caret;
            continue;
        }
        EXPECT_FALSE(inside);
        // Up to the range's start the text in front of the caret must be unchanged; past its end,
        // the text behind it must be.
        if (caret <= plan.start)
            EXPECT_EQ(result.substr(0, *after), before.substr(0, caret)) << caret;
        else
            EXPECT_EQ(result.substr(*after), before.substr(caret)) << caret;
    }
}

TEST(GrammarFragment, PlansTurnTheOldTextIntoTheNewOverRandomPairs) {
    // The fixed seed repeats the same sequence of pairs, so a failing round can be reproduced.
    std::mt19937 random(29);
    for (int round = 0; round < 2000; ++round) {
        const std::string oldText = randomText(random, 8);
        const std::string newText = edited(random, oldText);
        SCOPED_TRACE("\"" + oldText + "\" → \"" + newText + "\"");

        const auto tail = planTailReplacement(0, oldText, newText);
        expectPlanTurnsOldIntoNew(oldText, newText, tail);
        // A tail plan runs to the fragment's end, and deleting its characters by keystrokes removes exactly its
        // range: the range starts at a character boundary and holds deleteCount characters.
        EXPECT_EQ(tail.start + tail.length, units(oldText));
        const auto boundaries = text::graphemeBoundaries(oldText);
        // Character boundaries are byte offsets, so the plan's UTF-16 start is converted before
        // the search.
        const std::size_t startByte = text::utf16OffsetToByteOffset(oldText, static_cast<std::size_t>(tail.start));
        EXPECT_TRUE(std::binary_search(boundaries.begin(), boundaries.end(), startByte));
        EXPECT_EQ(tail.deleteCount, static_cast<long>(text::graphemeCount(oldText.substr(startByte))));

        const auto range = planRangeReplacement(0, oldText, newText);
        EXPECT_EQ(range.deleteCount, -1);
        expectPlanTurnsOldIntoNew(oldText, newText, range);
        // An empty old text has no character to take into the range, so a length of 0 is allowed
        // there.
        if (!oldText.empty()) {
            EXPECT_GT(range.length, 0);
        }
    }
}

}  // namespace
}  // namespace tolvex
