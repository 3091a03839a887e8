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

// A terminal takes the replacement as typed keys after its line, where a line break would run it: the selection's
// line breaks stay out, and so do the replacement's own, as spaces. An editor keeps them all.
TEST(ReplaceEdges, ATerminalGetsNoLineBreakWhereAnEditorKeepsThem) {
    using Receiver = ReplaceEdges::Receiver;
    struct Case {
        std::string old, replacement, editor, terminal;
    };
    for (const auto& [old, replacement, editor, terminal] : {
             Case{"$ echo guten tag\n", "Good day", "Good day\n", "Good day"},  // a triple-clicked line
             Case{"\r\n  line \n", "Line", "\r\n  Line \n", "  Line "},         // its spaces stay
             Case{"hi\u0085", "Hi", "Hi\u0085", "Hi"},                          // a next-line character
             Case{"word", "good day\nto you", "good day\nto you", "good day to you"},
             Case{"word", "one \r\n\n two\u2028three", "one \r\n\n two\u2028three", "one two three"},
             Case{" word", "a\tb  c", " a\tb  c", " a\tb  c"},  // spaces alone stay as they are
             Case{"\n", "Hello\n", "Hello\n", "Hello "},        // a blank old text
             Case{" hi\n", " \n ", " \n ", " "},                // a blank replacement
         }) {
        SCOPED_TRACE(old + "|" + replacement);
        EXPECT_EQ(ReplaceEdges::keep(old, replacement, Receiver::editor), editor);
        EXPECT_EQ(ReplaceEdges::keep(old, replacement), editor);
        EXPECT_EQ(ReplaceEdges::keep(old, replacement, Receiver::terminal), terminal);
    }
}

TEST(ReplaceEdges, AReplacementJoinsLinesOnlyWithALineBreakBetweenItsWords) {
    struct Case {
        std::string replacement;
        bool joins;
    };
    for (const auto& [replacement, joins] : {
             Case{"good day\nto you", true},
             Case{"one\u2028two", true},
             Case{"\r\n  Hello\n", false},
             Case{"a  b\tc", false},
             Case{"", false},
         }) {
        SCOPED_TRACE(replacement);
        EXPECT_EQ(ReplaceEdges::joinsLines(replacement), joins);
    }
}

}  // namespace
}  // namespace tolvex
