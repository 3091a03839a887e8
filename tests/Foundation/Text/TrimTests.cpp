/*
 * Checks the white-space helpers on UTF-8 text: trimming either or both ends, testing for blank,
 * splitting into words, trimming only horizontal space, and joining parts. White space means the
 * Unicode set, so multibyte spaces must be recognised as whole sequences, and bytes that only
 * resemble part of one must stay.
 */
#include <gtest/gtest.h>

#include "Text/Trim.hpp"

namespace tolvex::text {
namespace {

TEST(Trim, RemovesUnicodeWhiteSpaceAndLineBreaksFromTheEnds) {
    struct Case {
        const char* text;
        const char* both;
        const char* start;
        const char* end;
    };
    // Unlike JSCompat::trim, this removes U+0085 and keeps U+FEFF.
    for (auto [text, both, start, end] :
         {Case{"", "", "", ""}, Case{"abc", "abc", "abc", "abc"}, Case{"  a b \n", "a b", "a b \n", "  a b"},
          Case{"\u00A0\u3000x\u2028\t", "x", "x\u2028\t", "\u00A0\u3000x"},
          Case{"\r\n\u0085\u2029 y \u202F", "y", "y \u202F", "\r\n\u0085\u2029 y"}, Case{" \t\n\u3000 ", "", "", ""},
          Case{"\u200Bx\uFEFF", "\u200Bx\uFEFF", "\u200Bx\uFEFF", "\u200Bx\uFEFF"},  // format characters stay
          Case{"\U0001F600 ", "\U0001F600", "\U0001F600 ", "\U0001F600"}}) {
        EXPECT_EQ(trimmed(text), both) << text;
        EXPECT_EQ(trimmedStart(text), start) << text;
        EXPECT_EQ(trimmedEnd(text), end) << text;
    }
}

TEST(Trim, IllFormedBytesAreContentNotSpace) {
    // \xA0 alone is a stray continuation byte, not the no-break space (\xC2\xA0).
    EXPECT_EQ(trimmed(" x\xA0"), "x\xA0");
    EXPECT_EQ(trimmed("\xA0 "), "\xA0");
    EXPECT_EQ(trimmed(" x\xC2\xA0"), "x");
    // The ordinary space is removed, but the two bytes left are not a complete character and count
    // as content.
    EXPECT_EQ(trimmed("\xE3\x80 "), "\xE3\x80");  // U+3000 cut short
    // \xC2 is only the first byte of a no-break space, so the text is not blank.
    EXPECT_FALSE(isBlank("\xC2"));
}

TEST(Trim, BlankMeansOnlyWhiteSpace) {
    struct Case {
        const char* text;
        bool blank;
    };
    for (auto [text, blank] : {Case{"", true}, Case{" \n\t", true}, Case{"\u3000\u00A0\u2028", true},
                               Case{" x ", false}, Case{"\u200B", false}, Case{".", false}}) {
        EXPECT_EQ(isBlank(text), blank) << text;
    }
}

TEST(Trim, WhitespaceWordsSplitOnEveryUnicodeSpace) {
    EXPECT_EQ(whitespaceWords(""), std::vector<std::string>{});
    // Runs of spaces, also at the ends, give no empty words, unlike Regex::split, which keeps
    // empty pieces.
    EXPECT_EQ(whitespaceWords(" \n\u3000 "), std::vector<std::string>{});
    EXPECT_EQ(whitespaceWords("  héllo\u00A0wörld\t😀\n"), (std::vector<std::string>{"héllo", "wörld", "😀"}));
    EXPECT_EQ(whitespaceWords("a\u200Bb c"), (std::vector<std::string>{"a\u200Bb", "c"}));
}

TEST(Trim, HorizontalSpaceLeavesLineBreaksAndInnerSpaces) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // Trimming stops at the first line break: in " \n 漢字 🙂 " the leading space goes, but the one
    // after the line feed stays.
    const Case cases[] = {{"", ""},
                          {" \t\u00A0\u3000", ""},
                          {"\u3000 Привет мир\t ", "Привет мир"},
                          {"\nname\n", "\nname\n"},
                          {" \n 漢字 🙂 ", "\n 漢字 🙂"},
                          {"\u200Bx\u200B", "\u200Bx\u200B"}};
    for (auto [text, expected] : cases) {
        EXPECT_EQ(trimmedHorizontalSpace(text), expected) << text;
    }
}

TEST(Joined, PutsTheSeparatorBetweenEachTwoParts) {
    EXPECT_EQ(joined({}, ", "), "");
    EXPECT_EQ(joined({"a"}, ", "), "a");
    // An empty part still gets its separators, so two of them stand next to each other between "a"
    // and "b".
    EXPECT_EQ(joined({"a", "", "b"}, " | "), "a |  | b");
}

}  // namespace
}  // namespace tolvex::text
