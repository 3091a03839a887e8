#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>

#include "Books/BookParseError.hpp"
#include "Books/BookTextCap.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "support/FakeLanguageRecognizer.hpp"

namespace tolvex {
namespace {

std::int64_t peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string wordsOf(std::size_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() + 5 <= bytes) text += "word ";
    return text;
}

// A plain text far over the text cap is refused from its characters, read a piece at a time: the refusal takes
// little beyond the file's own bytes, where decoding it whole would take as much again and more.
TEST(BookTextCap, AFarTooLargeTextIsRefusedWithoutBeingDecodedWhole) {
    const std::string text = wordsOf(40'000'000);
    const std::int64_t before = peakKilobytes();
    const test::FakeLanguageRecognizer recognizer;
    try {
        BookParsers::parse(text, BookFormat::txt, "big.txt", recognizer);
        ADD_FAILURE() << "a text of 32 million letters was read";
    } catch (const BookParseError& error) {
        EXPECT_EQ(error, BookParseError::tooLarge(std::string(BookMessages::tooLarge)));
    }
    EXPECT_LT(peakKilobytes() - before, 16'000) << "kB more at the peak";
}

TEST(BookTextCap, CountsOnlyTheCharactersABookKeeps) {
    const auto exceeds = [](const std::string& bytes, std::int64_t limit) {
        return BookParsers::keptTextSurelyExceeds(bytes, BookParsers::textEncoding(bytes), limit);
    };
    EXPECT_FALSE(exceeds("ab  \n\t cd", 4));
    EXPECT_TRUE(exceeds("ab  \n\t cde", 4));
    // Letters beyond the first 64 KiB count; a code page's letters count as UTF-16 units.
    EXPECT_TRUE(exceeds(std::string(70'000, ' ') + "abcde", 4));
    EXPECT_TRUE(exceeds("\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 8));
    EXPECT_FALSE(exceeds("\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 9));
    EXPECT_TRUE(exceeds("\xFF\xFE" + std::string("a\0b\0c\0 \0d\0e\0", 12), 4));
    // Bad bytes of UTF-8 become U+FFFD, which does not count.
    EXPECT_FALSE(exceeds("abcd \xFF\xFE", 4));
    // The library's start line may cut away everything before it, in any letter case and even at the very end.
    EXPECT_FALSE(exceeds(wordsOf(100'000) + "*** START OF THE Project Gutenberg EBOOK ***\nend", 1000));
}

}  // namespace
}  // namespace tolvex
