/*
 * Runs the interpreter's text patterns over sample strings and compares the matched pieces with a
 * table. Each row pairs a pattern with a text and the pieces it should yield; matches() collects
 * them, so a missing, extra or reordered match fails the row. An empty list says that the pattern
 * must find nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Interpreter/Patterns.hpp"

namespace tolvex {
namespace {

std::vector<std::string> matches(const text::Regex& pattern, std::string_view text) {
    std::vector<std::string> found;
    for (const text::RegexMatch& match : pattern.allMatches(text)) found.push_back(match.text());
    return found;
}

struct PatternCase {
    // A reference, so the pattern must outlive the row.
    const text::Regex& pattern;
    std::string text;
    std::vector<std::string> expected;
};

// Rows pin what a match includes: sentenceEnd takes closing quotes along, so "Yes." in quotes
// yields the full stop plus the quote, while the point in 3.14 yields nothing. clauseBoundary
// takes the space after a comma into the match; localClauseBoundary leaves it out.
TEST(InterpreterPatterns, PatternsFindWhatTheirNamesSay) {
    using Found = std::vector<std::string>;
    for (const auto& [pattern, text, expected] : {
             // The ECMAScript white-space set: U+00A0 and U+3000 are in it, U+0085 is not.
             PatternCase{Interpreter::Patterns::spaces(), "a \t\n b\u00A0c\u3000\u3000d",
                         Found{" \t\n ", "\u00A0", "\u3000\u3000"}},
             PatternCase{Interpreter::Patterns::spaces(), "a\u0085b", Found{}},
             PatternCase{Interpreter::Patterns::sentenceEnd(), "Hi! \"Yes.\" ok?", Found{"!", ".\"", "?"}},
             PatternCase{Interpreter::Patterns::sentenceEnd(), "Wait... «Really?» (sure.)\n", Found{"...", "?»", ".)"}},
             PatternCase{Interpreter::Patterns::sentenceEnd(), "pi is 3.14 or so", Found{}},
             PatternCase{Interpreter::Patterns::sentenceEnd(), "はい。「そう！」」ね？）x",
                         Found{"。", "！」」", "？）"}},
             PatternCase{Interpreter::Patterns::clauseBoundary(), "a, b; c: d", Found{", ", "; ", ": "}},
             PatternCase{Interpreter::Patterns::clauseBoundary(), "a,b a - b a — b a-b a -b", Found{" - ", " — "}},
             PatternCase{Interpreter::Patterns::clauseBoundary(), "はい、そう，ね；", Found{"、", "，", "；"}},
             PatternCase{Interpreter::Patterns::localClauseBoundary(), "a, b,c d:", Found{",", ":"}},
             PatternCase{Interpreter::Patterns::localClauseBoundary(), "a  – b -c d -", Found{"  –", " -"}},
             PatternCase{Interpreter::Patterns::localClauseBoundary(), "はい、そう：ね", Found{"、", "："}},
         }) {
        EXPECT_EQ(matches(pattern, text), expected) << pattern.pattern() << " in " << text;
    }
}

}  // namespace
}  // namespace tolvex
