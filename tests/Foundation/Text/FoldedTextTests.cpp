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

TEST(FoldedText, SharedFoldsFindAsEachTextAlone) {
    // One set of folds across texts that share characters, also ones built of several code points (e + U+0301, a
    // flag) and ones whose fold is longer ("ß"), must find what each text finds with folds of its own.
    const struct {
        std::string text;
        std::string needle;
    } cases[]{
        {"Ёлка и ёж", "елка"},       {"ёж ЁЖ", "еж"},    {"Straße STRASSE", "strasse"},
        {"cafe\u0301 CAFÉ", "cafe"}, {"🇫🇷x 🇫🇷y", "🇫🇷y"}, {"ßa sa", "sa"},
    };
    text::CharacterFolds folds;
    for (const auto& [text, needle] : cases) {
        const text::FoldedText shared(text, folds), alone(text);
        std::size_t sharedFrom = 0, aloneFrom = 0;
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(shared.find(needle, sharedFrom), alone.find(needle, aloneFrom)) << text << " " << round;
        EXPECT_EQ(sharedFrom, aloneFrom) << text;
        EXPECT_EQ(folds.of("Ё"), "е");
    }
}

}  // namespace
}  // namespace tolvex
