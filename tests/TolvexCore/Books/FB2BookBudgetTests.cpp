// FB2 books at and past the text cap, and hostile shapes: whatever they hold, the reading ends in bounded memory.
#include <gtest/gtest.h>

#include <string>

#include "Books/BookParseError.hpp"
#include "Books/BookStructure.hpp"
#include "Books/Formats/FB2Book.hpp"
#include "Books/Formats/FB2TextBuffer.hpp"

namespace tolvex {
namespace {

std::string fb2Body(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><FictionBook><body>" + body + "</body></FictionBook>";
}

std::string fb2Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

bool fb2IsTooLarge(const std::string& data) {
    try {
        BookParsers::fb2(data, "x");
        return false;
    } catch (const BookParseError& error) {
        EXPECT_EQ(error, BookParseError::tooLarge(std::string(BookMessages::tooLarge)));
        return true;
    }
}

// 16,000,000 UTF-16 units of kept text, counted after white space is collapsed: a title of 5, fifteen paragraphs of
// a million letters each, and one of 999,993 two-byte letters and a letter outside the basic plane (2 units).
std::string bookOfExactlyTheCap(std::string_view lastExtra) {
    std::string body = "<section><title><p>Глава</p></title>";
    const std::string million(1'000'000, 'a');
    for (int i = 0; i < 15; ++i) body += "<p>\n    " + million + "  \t</p>";
    body += "<p>" + fb2Repeated("я", 999'993) + "\xF0\x9F\x98\x80" + std::string(lastExtra) + "</p></section>";
    return fb2Body(body);
}

TEST(FB2BookBudget, TakesExactlyTheCapAndRefusesOneUnitMore) {
    const ParsedBook book = BookParsers::fb2(bookOfExactlyTheCap(""), "x");
    EXPECT_EQ(book.paragraphs.size(), 17U);
    EXPECT_FALSE(fb2IsTooLarge(bookOfExactlyTheCap(" ")));
    EXPECT_TRUE(fb2IsTooLarge(bookOfExactlyTheCap("b")));
}

// One paragraph far past the cap fails as too large; a citation's overlong text before a short paragraph is
// dropped when that paragraph starts, and the reading goes on.
TEST(FB2BookBudget, AnOverlongBlockFailsAndAnOverlongCitationBeforeAParagraphIsDropped) {
    const std::string huge = fb2Repeated("слово ", 4'000'000);  // 24,000,000 units, 20,000,000 without the last spaces
    EXPECT_TRUE(fb2IsTooLarge(fb2Body("<p>" + huge + "</p>")));
    EXPECT_TRUE(fb2IsTooLarge(fb2Body("<section><title><p>" + huge + "</p></title></section>")));
    const ParsedBook book = BookParsers::fb2(fb2Body("<cite>" + huge + "<p>Коротко</p></cite><p>Потом</p>"), "x");
    ASSERT_EQ(book.paragraphs.size(), 2U);
    EXPECT_EQ(book.paragraphs[0].text, "Коротко");
    EXPECT_EQ(book.paragraphs[1].text, "Потом");
}

// The collected text stops growing once it is past the limit, however much more arrives, until it is cleared.
TEST(FB2BookBudget, TheCollectedTextStopsGrowingPastItsLimit) {
    BookParsers::FB2TextBuffer buffer;
    const std::string piece = fb2Repeated("ж\n", 32'768);
    for (int i = 0; i < 600; ++i) buffer.append(piece, BookStructure::maxCharacters);  // 39,321,600 units offered
    EXPECT_LE(buffer.utf16Length(), BookStructure::maxCharacters + 2);
    EXPECT_GT(buffer.utf16Length(), BookStructure::maxCharacters);
    EXPECT_LE(buffer.text().size(), 3 * static_cast<std::size_t>(BookStructure::maxCharacters) / 2 + 4);
    buffer.append("more", BookStructure::maxCharacters);
    EXPECT_TRUE(buffer.text().ends_with("ж"));
    buffer.clear();
    buffer.append(" \t да \n нет ", 100);
    EXPECT_EQ(buffer.text(), "да нет");
    EXPECT_EQ(buffer.utf16Length(), 6);
}

// Deep nesting of sections and of inline markup is read like flat markup.
TEST(FB2BookBudget, DeepNestingIsReadLikeFlatMarkup) {
    const std::size_t depth = 100'000;
    const std::string sections = fb2Repeated("<section>", depth) + "<title><p>Глубоко</p></title><p>Текст</p>" +
                                 fb2Repeated("</section>", depth);
    const ParsedBook nested = BookParsers::fb2(fb2Body(sections), "x");
    ASSERT_EQ(nested.chapters.size(), 1U);
    EXPECT_EQ(nested.chapters[0].title, "Глубоко");
    ASSERT_EQ(nested.paragraphs.size(), 2U);
    const ParsedBook inline_ = BookParsers::fb2(
        fb2Body("<p>" + fb2Repeated("<emphasis>а", depth) + fb2Repeated("</emphasis>", depth) + "</p>"), "x");
    ASSERT_EQ(inline_.paragraphs.size(), 1U);
    EXPECT_EQ(inline_.paragraphs[0].text, fb2Repeated("а", depth));
}

}  // namespace
}  // namespace tolvex
