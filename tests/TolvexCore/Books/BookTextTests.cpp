/*
 * Pins down the text rules for books and the arithmetic of listening time. The BookText tests
 * cover splitting into words, finding a word from a UTF-16 offset, cutting long paragraphs,
 * recognising headings and notices, and cleaning text for narration. Positions come in three
 * units: bytes for word ranges, UTF-16 units for offsets and characters for length limits, and
 * non-ASCII samples keep them apart. The BookDuration test goes from an estimate in seconds
 * through the time remaining to the label shown.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Books/BookDuration.hpp"
#include "Books/BookText.hpp"

namespace tolvex {
namespace {

std::string times(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t at = 0; at < count; ++at) text += piece;
    return text;
}

TEST(BookText, WordsCarryByteRanges) {
    EXPECT_TRUE(BookText::words("   ").empty());
    EXPECT_TRUE(BookText::words("").empty());
    const std::vector<BookWord> words = BookText::words("a  b\nc");
    ASSERT_EQ(words.size(), 3U);
    // The range is half-open and in bytes: two spaces put b at 3, and it ends before 4.
    EXPECT_EQ(words[1], (BookWord{1, {3, 4}, "b"}));
    EXPECT_EQ(words[2].index, 2);
    const std::vector<BookWord> cyrillic = BookText::words("«Привет, 🙂 мир»\u00a0ok");
    // The emoji is a word of its own, and the no-break space separates words like an ordinary one.
    ASSERT_EQ(cyrillic.size(), 4U);
    EXPECT_EQ(cyrillic[0].text, "«Привет,");
    EXPECT_EQ(cyrillic[1].range.lowerBound, 16U);  // «: 2 bytes, Привет: 12, comma, space
    EXPECT_EQ(cyrillic[3].text, "ok");
}

TEST(BookText, WordAtAUtf16Offset) {
    struct Case {
        std::string text;
        std::int64_t offset;
        std::int64_t expected;
    };
    // Offsets outside the text go to the first or last word, and a text without words gives 0. The
    // offset just behind a word still belongs to it: in "ab  cd" 2 gives word 0, while 3, the
    // second space, gives word 1. Each emoji is two UTF-16 units, so the pair ends at 4 and x is
    // at 5.
    const std::vector<Case> cases{
        {"ab cd", -5, 0},     {"ab cd", 99, 1},     {"ab cd", 2, 0}, {"ab  cd", 3, 1},
        {"ab  cd", 2, 0},     {"ab cd", 4, 1},      {"", 3, 0},      {"   ", 1, 0},
        {"🙂🙂 x", 4, 0}, {"🙂🙂 x", 5, 1}, {"  ab", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BookText::wordIndex(c.offset, c.text), c.expected) << c.text << " @" << c.offset;
    const std::string text = "one two three";
    // The overload with a ready word list must agree: "three" spans 8 to 13, so 9 is inside word
    // 2.
    EXPECT_EQ(BookText::wordIndex(9, text, BookText::words(text)), 2);
}

TEST(BookText, SplitsLongParagraphs) {
    // A limit of 0 turns splitting off, and a text that is not cut keeps its outer spaces.
    EXPECT_EQ(BookText::splitLongParagraph("  keep me  ", 0), std::vector<std::string>{"  keep me  "});
    EXPECT_EQ(BookText::splitLongParagraph(" short ", 10), std::vector<std::string>{" short "});
    // A sentence end wins over a later space, so "One." is cut off first. The next ten characters
    // end in the space after "three", and the remaining nine fit.
    EXPECT_EQ(BookText::splitLongParagraph("One. Two three four five", 10),
              (std::vector<std::string>{"One.", "Two three", "four five"}));
    const std::string run(25, 'z');
    // With neither a space nor a sentence end, the cut falls at the limit itself.
    EXPECT_EQ(BookText::splitLongParagraph(run, 10),
              (std::vector<std::string>{run.substr(0, 10), run.substr(10, 10), run.substr(20)}));
    // Characters, not bytes: 25 accented letters of two scalars each cut as 10, 10 and 5.
    const std::vector<std::string> accented = BookText::splitLongParagraph(times("e\u0301", 25), 10);
    EXPECT_EQ(accented, (std::vector<std::string>{times("e\u0301", 10), times("e\u0301", 10), times("e\u0301", 5)}));
    // A sentence end before the low mark (a third of the limit) is not taken; a space after it is.
    EXPECT_EQ(BookText::splitLongParagraph("A. bcdefgh ijklmnop", 12),
              (std::vector<std::string>{"A. bcdefgh", "ijklmnop"}));
    // Eleven characters reach into "she", so the cut goes back to the space after the closing
    // quote, leaving nine.
    EXPECT_EQ(BookText::splitLongParagraph("Hi! «Yes» she said", 11),
              (std::vector<std::string>{"Hi! «Yes»", "she said"}));
}

TEST(BookText, HeadingsFrontMatterAndNotices) {
    EXPECT_TRUE(BookText::looksLikeHeading("Глава 1"));
    EXPECT_TRUE(BookText::looksLikeHeading("CHAPTER IV"));
    EXPECT_TRUE(BookText::looksLikeHeading("ЭПИЛОГ"));
    // The keyword has to be a whole word; "Chapters" does not count as "Chapter".
    EXPECT_FALSE(BookText::looksLikeHeading("Chapters of life"));
    EXPECT_FALSE(BookText::looksLikeHeading("P"));
    // "Chapter " is 8 characters, so 83 more make 91, one above the limit of 90; the next line
    // lands exactly on it.
    EXPECT_FALSE(BookText::looksLikeHeading("Chapter " + std::string(83, 'x')));
    EXPECT_TRUE(BookText::looksLikeHeading("Chapter " + std::string(82, 'x')));
    EXPECT_TRUE(BookText::looksLikeHeading("Глава " + times("ж", 84)));  // 90 characters, 174 bytes

    // Outer spaces and letter case are ignored, and a matching word inside a longer title is
    // enough.
    for (const char* title :
         {"  Contents  ", "Table of Contents", "About the Author", "Об авторе", "the cover story", "ОГЛАВЛЕНИЕ"})
        EXPECT_TRUE(BookText::isFrontMatterTitle(title)) << title;
    // "discovery" contains the letters of "cover", but not as a separate word.
    for (const char* title : {"Chapter 1", "", "   ", "discovery", "tocsin"})
        EXPECT_FALSE(BookText::isFrontMatterTitle(title)) << title;

    for (const char* text : {"© 2020", "ISBN 978-3", "УДК 821", "Все права защищены.", "Printed in Russia"})
        EXPECT_TRUE(BookText::isCopyrightOrCatalogText(text)) << text;
    EXPECT_FALSE(BookText::isCopyrightOrCatalogText("Once upon a time"));
}

TEST(BookText, CleansTextForNarration) {
    const std::string text = "See [12] and [3–5], www.example.com";
    // The flag removes bracketed numbers and web addresses. The comma after the second reference
    // stays, and the gaps left behind shrink to one space.
    EXPECT_EQ(BookText::cleanForNarration(text, true), "See and ,");
    EXPECT_EQ(BookText::cleanForNarration(text, false), text);
    EXPECT_EQ(BookText::cleanForNarration(" a\n\t b [ 2 ] [1, 4] https://x.y/z c ", true), "a b c");
    // Without the flag, white space is still collapsed and trimmed, but the bracketed number
    // stays.
    EXPECT_EQ(BookText::cleanForNarration(" a\n\t b [ 2 ] ", false), "a b [ 2 ]");
    // A run of white space longer than the pattern engine's stack allows is still one space.
    const std::string wide = "a" + std::string(1'000'000, ' ') + "\u00A0\u2028b";
    EXPECT_EQ(BookText::cleanForNarration(wide, false), "a b");
    EXPECT_EQ(BookText::cleanForNarration(wide + " https://" + std::string(1'000'000, 'x') + " c", true), "a b c");
}

TEST(BookDuration, EstimatesCountsDownAndFormats) {
    const std::vector<BookParagraph> one{{0, 0, std::string(145, 'a'), false, false}};
    // 145 characters at 14.5 a second are about 10 seconds, raised to the minimum of 60.
    EXPECT_EQ(BookDuration::estimateSeconds(one, 0, "en"), 60);
    const std::vector<BookParagraph> long1{{0, 0, std::string(14'500, 'a'), false, false}};
    EXPECT_EQ(BookDuration::estimateSeconds(long1, 0, "en"), 1000);
    // Japanese and Chinese are counted at 5 characters a second: 14,500 / 5 = 2900. Region and
    // letter case of the language code do not matter, and a body start beyond the single paragraph
    // still counts it.
    EXPECT_EQ(BookDuration::estimateSeconds(long1, 0, "ja-JP"), 2900);
    EXPECT_EQ(BookDuration::estimateSeconds(long1, 7, "ZH"), 2900);
    EXPECT_EQ(BookDuration::estimateSeconds({}, 0, "en"), 0);
    // Characters, headings and paragraphs from the body start: 2 × 0.36 + 0.3 + 29,000 / 14.5 = 2,001.02.
    const std::vector<BookParagraph> body{{0, 0, std::string(99'999, 'f'), false, true},
                                          {1, 0, times("ж", 14'500), true, false},
                                          {2, 0, times("ж", 14'500), false, false}};
    EXPECT_EQ(BookDuration::estimateSeconds(body, 1, "ru"), 2001);

    EXPECT_EQ(BookDuration::remainingSeconds(3600, 0.5, 2), 900);
    // Speeds of 0 and NaN act as 0.5: half of 3600 is 1800, and 1800 / 0.5 = 3600.
    EXPECT_EQ(BookDuration::remainingSeconds(3600, 0.5, 0), 3600);
    EXPECT_EQ(BookDuration::remainingSeconds(3600, 0.5, std::nan("")), 3600);
    EXPECT_EQ(BookDuration::remainingSeconds(3600, 1, 1), 0);
    // 1.8 seconds left count as finished, whereas the 36 seconds left at 0.99 are raised to 60.
    EXPECT_EQ(BookDuration::remainingSeconds(3600, 0.9995, 1), 0);
    // Negative and NaN progress both count as the beginning.
    EXPECT_EQ(BookDuration::remainingSeconds(3600, -1, 1), 3600);
    EXPECT_EQ(BookDuration::remainingSeconds(3600, std::nan(""), 1), 3600);
    EXPECT_EQ(BookDuration::remainingSeconds(3600, 0.99, 1), 60);
    // An absent or zero total gives no answer, which differs from 0 for a finished book.
    EXPECT_EQ(BookDuration::remainingSeconds(std::nullopt, 0.5, 1), std::nullopt);
    EXPECT_EQ(BookDuration::remainingSeconds(0, 0.5, 1), std::nullopt);
    // A huge stored total stays at the bound instead of an undefined conversion.
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(BookDuration::remainingSeconds(most, 0, 0.5), most);
    // As a double the total rounds up to 2^63, whose half is 2^62, one more than the integer
    // division gives.
    EXPECT_EQ(BookDuration::remainingSeconds(most, 0.5, 1), most / 2 + 1);

    EXPECT_EQ(BookDuration::format(29), "~1 мин");
    // Minutes are rounded, with halves going up, and are never below one for a positive time.
    EXPECT_EQ(BookDuration::format(90), "~2 мин");
    EXPECT_EQ(BookDuration::format(3600), "~1 ч");
    EXPECT_EQ(BookDuration::format(5430), "~1 ч 31 мин");
    EXPECT_EQ(BookDuration::format(0), "");
    EXPECT_EQ(BookDuration::format(-5), "");
    // Rounding comes before the split into hours: 59.5 minutes become 60 and read as one hour.
    EXPECT_EQ(BookDuration::format(3570), "~1 ч");
}

}  // namespace
}  // namespace tolvex
