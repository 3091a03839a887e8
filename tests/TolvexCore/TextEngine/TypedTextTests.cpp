/*
 * Checks over one table that TypedText drops control characters, and that its keystroke form also
 * changes tabs and U+0085 and drops private-use characters, which its paste form keeps.
 */
#include <gtest/gtest.h>

#include "TextEngine/TypedText.hpp"

namespace tolvex {
namespace {

TEST(TypedText, ControlCharactersDropOutOrBecomeTheirTypableForm) {
    using namespace std::string_literals;
    struct Case {
        std::string text, keystrokes, paste;
    };
    for (const auto& [text, keystrokes, paste] : {
             Case{"a\tb\u0085c", "a b\nc", "a\tb\u0085c"},
             Case{"bell\a, escape\x1b.", "bell, escape.", "bell, escape."},
             Case{"delete\x7f, C1\u0090.", "delete, C1.", "delete, C1."},
             Case{"nul\0!"s, "nul!", "nul!"},
             Case{"line\r\nfeed", "line\r\nfeed", "line\r\nfeed"},
             Case{"key\uF700\uF8FF.", "key.", "key\uF700\uF8FF."},
             Case{"Привет, 世界 👋🏽", "Привет, 世界 👋🏽", "Привет, 世界 👋🏽"},
             Case{"", "", ""},
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TypedText::forKeystrokes(text), keystrokes);
        EXPECT_EQ(TypedText::forPaste(text), paste);
    }
}

}  // namespace
}  // namespace tolvex
