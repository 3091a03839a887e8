#include <gtest/gtest.h>

#include <string>

#include "Text/CaseMapping.hpp"
#include "Text/FoldedText.hpp"

namespace tolvex {
namespace {

TEST(FoldedText, AsciiFoldsAsTheFullFoldDoes) {
    for (int code = 1; code < 0x80; ++code) {
        const std::string character(1, static_cast<char>(code));
        const text::FoldedText line("x" + character + "y");
        std::size_t from = 0;
        const auto found = line.find("x" + text::folded(character) + "y", from);
        ASSERT_TRUE(found.has_value()) << code;
        EXPECT_EQ(*found, (text::FoldedText::Range{0, 3})) << code;
    }
    std::size_t from = 0;
    EXPECT_EQ(text::FoldedText("Über STRASSE").find("strasse", from), (text::FoldedText::Range{6, 13}));
}

}  // namespace
}  // namespace tolvex
