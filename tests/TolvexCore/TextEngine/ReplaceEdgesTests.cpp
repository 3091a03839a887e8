#include <gtest/gtest.h>

#include "TextEngine/ReplaceEdges.hpp"

namespace tolvex {
namespace {

TEST(ReplaceEdges, TheReplacementTakesTheOldTextsOuterWhiteSpace) {
    struct Case {
        std::string old, replacement, kept;
    };
    for (const auto& [old, replacement, kept] : {
             Case{"  hello\n", "Hello.", "  Hello.\n"},
             Case{"hello", "  Hello.\n", "Hello."},  // its own outer spaces give way
             Case{"\tпривет\u3000", " Привет! ", "\tПривет!\u3000"},
             Case{"  \n", " Hello ", " Hello "},  // a blank old text
             Case{" hello ", " \n ", " \n "},     // a blank replacement
             Case{"", "Hello", "Hello"},
         }) {
        SCOPED_TRACE(old + "|" + replacement);
        EXPECT_EQ(ReplaceEdges::keep(old, replacement), kept);
    }
}

}  // namespace
}  // namespace tolvex
