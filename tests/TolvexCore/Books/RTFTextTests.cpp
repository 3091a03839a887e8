/*
 * Checks that rtfText turns each line end, whatever its form, into an empty line between
 * paragraphs, and the line separator U+2028 into a space.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Books/Formats/RTFText.hpp"

namespace tolvex {
namespace {

TEST(RTFText, EveryLineBecomesAParagraph) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a\r\nb", "a\n\nb"},
        {"a\rb", "a\n\nb"},
        {"a\u2029b", "a\n\nb"},
        {"a\nb", "a\n\nb"},
        {"a\u2028b", "a b"},
        {"a\n\nb", "a\n\n\n\nb"},
        {"a\r\r\nb", "a\n\n\n\nb"},
        {"a\n\r\u2029\u2028b\n", "a\n\n\n\n\n\n b\n\n"},
        {"no line breaks at all", "no line breaks at all"},
        {"", ""},
    };
    for (const auto& [text, normalised] : cases) EXPECT_EQ(BookParsers::rtfText(text), normalised) << text;
}

}  // namespace
}  // namespace tolvex
