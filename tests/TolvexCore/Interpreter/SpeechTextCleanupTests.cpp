#include <gtest/gtest.h>

#include <string>

#include "Interpreter/SpeechTextCleanup.hpp"

namespace tolvex {
namespace {

struct TtsCleanupCase {
    std::string text;
    std::string expected;
};

void expectCleanedForTts(std::initializer_list<TtsCleanupCase> cases) {
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Interpreter::cleanTextForTts(text), expected) << "for [" << text << "]";
    }
}

TEST(InterpreterCleanTextForTts, EmptyAndBlankTextsGiveNothing) {
    expectCleanedForTts({
        {"", ""},
        {" \t\n ", ""},
        {"\u3000\u00A0", ""},
        // Only markup and quotes: what is left is blank.
        {"** \"\" ''", ""},
    });
}

TEST(InterpreterCleanTextForTts, EscapesWrittenOutAsTextBecomeSpaces) {
    // The backslashes below are characters of the text, as a language model writes them.
    expectCleanedForTts({
        {R"(He said \"hi\")", "He said hi"},
        {R"(Line one\nLine two)", "Line one Line two"},
        {R"(a\tb\rc)", "a b c"},
        {R"(l\'eau \«x\» back\\slash)", "l eau x back slash"},
        // Other escaped letters are not escapes: only the backslash goes, as a symbol.
        {R"(\d\u)", "d u"},
    });
}

TEST(InterpreterCleanTextForTts, QuotationMarksGoButApostrophesInsideWordsStay) {
    expectCleanedForTts({
        {"«Привет», — сказал он.", "Привет, сказал он."},
        {"'quoted' and don't", "quoted and don't"},
        {"rock 'n' roll", "rock n roll"},
        {"‘single’ ‚low‛ l’eau", "single low l’eau"},
        {"“curly” „low‟ ‹angle› ＂wide＂ ″prime″ `grave´", "curly low angle wide prime grave"},
        // A quote next to a digit is at a word edge: digits are not letters.
        {"it's 90's", "it's 90s"},
        {"''", ""},
    });
}

TEST(InterpreterCleanTextForTts, MarkupSymbolsGoAndTheirTextStays) {
    expectCleanedForTts({
        {"*bold* and _under_", "bold and under"},
        {"[note]", "note"},
        {"a (b) c", "a (b) c"},
        {"# Title {x} <y> a|b ~c^ d/e \\f", "Title x y a b c d e f"},
        {"Wait... 3:45, ok…", "Wait... 3:45, ok…"},
    });
}

TEST(InterpreterCleanTextForTts, SpacedDashesBecomeCommasAndUnspacedOnesStay) {
    expectCleanedForTts({
        {"A - B", "A, B"},
        {"A — B", "A, B"},
        {"A – B", "A, B"},
        {"A --- B", "A, B"},
        {"A-B", "A-B"},
        {"A -B", "A -B"},
        {"A- B", "A- B"},
        {"A—B", "A—B"},
        // Before a comma the dash's comma merges into it.
        {"yes, - no", "yes, no"},
    });
}

TEST(InterpreterCleanTextForTts, SpacesBeforeMarksAndDoubledCommasGo) {
    expectCleanedForTts({
        {"Hello , world !", "Hello, world!"},
        {"x , , y", "x, y"},
        {"x,,, y", "x, y"},
        {"a ; b . c ?", "a; b. c?"},
        // A colon keeps its space: only , . ; ! ? pull up to their word.
        {"a : b", "a : b"},
    });
}

TEST(InterpreterCleanTextForTts, TabsAndLineBreaksBetweenWordsBecomeSingleSpaces) {
    expectCleanedForTts({
        {"one\ttwo\n\nthree\r\nfour", "one two three four"},
        {"  padded  \n", "padded"},
        {"a\u2028b\u3000c", "a b c"},
    });
}

TEST(InterpreterCleanTextForTts, WhiteSpaceIsTheScriptDialectsSet) {
    // U+00A0 and U+3000 are white space there; U+0085 and U+200B are not, so nothing around them changes.
    expectCleanedForTts({
        {"A\u00A0-\u3000B", "A, B"},
        {"A\u0085-\u0085B", "A\u0085-\u0085B"},
        {"x\u0085, y\u200B!", "x\u0085, y\u200B!"},
        {"\u0085x\u0085", "\u0085x\u0085"},
    });
}

}  // namespace
}  // namespace tolvex
