/*
 * Checks that JSCompat gives ICU regular expressions, replacement and trimming the behaviour of
 * ECMAScript. The tests first compare translated pattern text, then run patterns through regex(),
 * whose text::Regex is what replace() takes together with a transform called for each match it
 * replaces. White space is checked in translated classes, unit by unit and through trim(). A
 * faulty pattern ends the process instead of throwing, so it needs a death test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Text/JSCompat.hpp"

namespace tolvex {
namespace {

// The ECMAScript white-space members as written into a class.
const std::string members = "\\t\\n\\u000B\\f\\r \u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF";

TEST(JSCompat, TranslatesTheEcmaScriptDialectForIcu) {
    struct Case {
        std::string pattern;
        std::string expected;
    };
    // The same escape is rewritten by where it stands: \s alone becomes a bracketed class, but in
    // [\s-] only the members go in, as the brackets are already there. A dot or dollar inside a
    // class is literal and stays, and a lone final backslash passes through.
    for (const auto& [pattern, expected] :
         {Case{"a.b", "a[^\\n\\r\u2028\u2029]b"}, Case{"[.]", "[.]"}, Case{"[$]", "[$]"}, Case{"\\d+", "[0-9]+"},
          Case{"[\\d,]", "[0-9,]"}, Case{"x$", "x\\z"}, Case{"\\w\\b", "\\w\\b"}, Case{"\\\\", "\\\\"},
          Case{"a\\", "a\\"}, Case{"\\s", "[" + members + "]"}, Case{"[\\s-]", "[" + members + "-]"},
          Case{"\\S+", "[^" + members + "]+"}, Case{"^(a|b)?$", "^(a|b)?\\z"}, Case{"", ""}}) {
        EXPECT_EQ(JSCompat::translate(pattern), expected) << pattern;
    }
}

TEST(JSCompat, TranslatedPatternsMatchAsEcmaScriptWould) {
    // "$" is the very end, not before a final line break; "." stops at U+2028; \s skips U+0085.
    EXPECT_FALSE(JSCompat::regex("^a$").search("a\n"));
    EXPECT_TRUE(JSCompat::regex("^a$").search("a"));
    EXPECT_FALSE(JSCompat::regex("^a.b$").search("a\u2028b"));
    EXPECT_TRUE(JSCompat::regex("^\\s$").search("\uFEFF"));
    EXPECT_FALSE(JSCompat::regex("^\\s$").search("\u0085"));
    // ICU's own \d takes decimal digits of other scripts too, so this holds only because \d
    // becomes [0-9].
    EXPECT_FALSE(JSCompat::regex("^\\d$").search("\u0663"));  // Arabic-Indic three
    EXPECT_TRUE(JSCompat::regex("^abc$", true).search("ABC"));
}

TEST(JSCompatDeathTest, AFaultyPatternStopsTheProgram) {
    // \S is a complement, so it cannot be spliced into a class as a list of members the way \s
    // can.
    EXPECT_DEATH(JSCompat::translate("[\\S]"), "inside a character class");
    EXPECT_DEATH(JSCompat::regex("(unclosed"), "JSCompat");
}

TEST(JSCompat, WhitespaceIsTheEcmaScriptSet) {
    for (char16_t unit : {u'\t', u'\r', u' ', u'\u00A0', u'\u1680', u'\u2005', u'\u2028', u'\u3000', u'\uFEFF'}) {
        EXPECT_TRUE(JSCompat::isWhitespace(unit)) << int(unit);
    }
    // U+0085 has the Unicode White_Space property but is not in the ECMAScript set; U+FEFF above
    // is the reverse.
    for (char16_t unit : {u'\u0085', u'\u180E', u'\u200B', u'a', u'\u200C'}) {
        EXPECT_FALSE(JSCompat::isWhitespace(unit)) << int(unit);
    }
}

TEST(JSCompat, TrimRemovesOnlyTheSetFromBothEnds) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    for (auto [text, trimmed] :
         {Case{"", ""}, Case{"\u3000  \u3000", ""}, Case{" x ", "x"}, Case{"\uFEFF\tx y\n", "x y"},
          Case{"\u0085x\u0085", "\u0085x\u0085"}, Case{"\u200Bx", "\u200Bx"}}) {
        EXPECT_EQ(JSCompat::trim(text), trimmed) << text;
    }
}

TEST(JSCompat, ReplaceHandsEachMatchToTheTransform) {
    const auto upper = [](const JSCompat::Match& match) { return "<" + match.group(1) + ">"; };
    const text::Regex word = JSCompat::regex("(\\w)\\w*");
    EXPECT_EQ(JSCompat::replace("no digits", JSCompat::regex("\\d"), true, upper), "no digits");
    // With the flag false only the first match is replaced, and the rest of the text is kept.
    EXPECT_EQ(JSCompat::replace("ab cd ef", word, false, upper), "<a> cd ef");
    EXPECT_EQ(JSCompat::replace("ab cd ef", word, true, upper), "<a> <c> <e>");
    // Dollar signs in the result are literal, and a group that took no part reads as empty.
    EXPECT_EQ(JSCompat::replace("x", JSCompat::regex("(y)?x"), true,
                                [](const JSCompat::Match& match) { return "$1[" + match.group(1) + "]"; }),
              "$1[]");

    int calls = 0;
    const auto count = [&calls](const JSCompat::Match&) { return std::to_string(++calls); };
    EXPECT_EQ(JSCompat::replace("aa", JSCompat::regex("a"), true, count), "12");
    calls = 0;
    // An empty text still has one empty match, so the transform runs exactly once.
    EXPECT_EQ(JSCompat::replace("", JSCompat::regex("a*"), true, count), "1");
}

TEST(JSCompat, OnlyTheJsonBooleanFalseIsFalse) {
    const auto answer = nlohmann::json::parse(R"({"false": false, "true": true, "zero": 0, "text": "false",
                                                  "null": null, "empty": [], "object": {}})");
    // The key names the case and decides the expected answer, so the string "false", 0 and null
    // must all give false here.
    for (const auto& [key, value] : answer.items()) {
        EXPECT_EQ(JSCompat::isJSONFalse(&value), key == "false") << key;
    }
    EXPECT_FALSE(JSCompat::isJSONFalse(nullptr)) << "a missing value";
}

}  // namespace
}  // namespace tolvex
