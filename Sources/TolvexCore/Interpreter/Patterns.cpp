/*
 * Hands out shared compiled patterns, each held in a function-local static, so the first call
 * compiles it, even when several threads arrive together, and later calls return the same object.
 * JSCompat::regex and icuPattern read the same text differently, so moving a pattern from one to
 * the other changes what its \s and $ accept. The callers get const references and do the matching
 * or replacing themselves.
 */
#include "Interpreter/Patterns.hpp"

#include "Text/JSCompat.hpp"

namespace tolvex::Interpreter::Patterns {

namespace {

// An ICU pattern used as it is, without the ECMAScript translation: its \s is Unicode white space and its $ also
// matches before a final line break. The patterns are fixed texts of the program, so one that does not compile
// stops the program (an exception cannot leave a noexcept function).
text::Regex icuPattern(std::string_view pattern, text::RegexOption options = text::RegexOption::none) noexcept {
    return text::Regex(pattern, options);
}

}  // namespace

// Each bracketed form ends at the first closing sign, so "(a (b) c)" matches only as "(a (b)", and
// an opening sign that is never closed matches nothing.
const text::Regex& soundDescription() {
    static const text::Regex pattern = JSCompat::regex(R"(\[[^\]]*\]|\([^)]*\)|\*[^*]*\*|[♪♫])");
    return pattern;
}

const text::Regex& backchannelToken() {
    static const text::Regex pattern = JSCompat::regex(
        "^(?:m+h*m*|m+g+m+|y+h+m+|a*h+e+m+|e+h+e+m+|h+m+|m+h+m+|u+h+|h+u+h+|u+m+|e+h*m*|e+r+m*|a+h+|o+h+|a+h+a+|aham|"
        "aj[aá]|eu+h+|ä+h+m*|ö+h*|ø+h+|ă+|ı+|h+ı+(h+ı+)?|ừ+m*|ờ+|à+|м+|м+г+м+|м+х+м+|х+м+|г+м+|у+г+у+|а+г+а+|а+х+а+|"
        "э+|э+м+|а+|о+|н+у+|е+г+е+|ъ+|к+х+м*|г+х+м+|к+х+е+|μ+|χ+μ+|ε+μ+|α+χ+[αά]+|م{2,}|ا+ه+|ه+م+|ह+म्+म+|हू+ं|अं+)$");
    return pattern;
}

const text::Regex& backchannelRun() {
    // The outer + repeats the whole choice: "うーんえっと" is one pass for "うーん" and one for "えっと". The
    // anchors refuse a text with anything else in it.
    static const text::Regex pattern =
        JSCompat::regex("^(?:うー*ん|え+ー*と?|えっと|あの+ー*|あ+ー*|ふーん|へえ+|へー|ん+ー*|음+|으+음|어+|응+)+$");
    return pattern;
}

const text::Regex& spaces() {
    static const text::Regex pattern = JSCompat::regex(R"(\s+)");
    return pattern;
}

const text::Regex& sentenceEnd() {
    // The lookahead keeps the white space out of the match and passes over "3.5", where a digit
    // follows the point. The CJK marks need nothing after them.
    static const text::Regex pattern = icuPattern(R"([.!?…]+["»”)]*(?=\s|$)|[。！？]+[」』）)]*)");
    return pattern;
}

const text::Regex& clauseBoundary() {
    static const text::Regex pattern = icuPattern(R"([,;:]\s|\s[–—-]\s|[、，；])");
    return pattern;
}

const text::Regex& localClauseBoundary() {
    // Unlike clauseBoundary(), the lookahead also accepts the end of the text and leaves the
    // following space unmatched: "well," matches here but not there.
    static const text::Regex pattern = icuPattern(R"([,;:](?=\s|$)|\s+[–—-](?=\s|$)|[、，；：])");
    return pattern;
}

const text::Regex& ttsEscapes() {
    static const text::Regex pattern = JSCompat::regex(R"(\\[nrt])");
    return pattern;
}

const text::Regex& ttsEscapedQuotes() {
    static const text::Regex pattern = JSCompat::regex(R"(\\["'«»\\])");
    return pattern;
}

const text::Regex& ttsQuotes() {
    static const text::Regex pattern = JSCompat::regex(R"([«»‹›"“”„‟″＂`´])");
    return pattern;
}

const text::Regex& ttsSingleQuotes() {
    // Group 1 is part of the match, so a replacement must put it back or lose that character.
    // "don't" is left alone, but in "5'6" the quote matches with "5" as group 1, since a digit is
    // not \p{L}.
    static const text::Regex pattern = JSCompat::regex(R"((^|[^\p{L}])['‘’‚‛]+|['‘’‚‛]+(?=$|[^\p{L}]))");
    return pattern;
}

const text::Regex& ttsSymbols() {
    static const text::Regex pattern = JSCompat::regex(R"([\\/*_#\[\]\{\}<>|~\^])");
    return pattern;
}

const text::Regex& ttsDash() {
    static const text::Regex pattern = JSCompat::regex(R"((?<!\s)\s+[—–\-]+\s+)");
    return pattern;
}

const text::Regex& ttsCommas() {
    static const text::Regex pattern = JSCompat::regex(R"(,\s*,+)");
    return pattern;
}

const text::Regex& ttsSpaceBeforePunct() {
    static const text::Regex pattern = JSCompat::regex(R"((?<!\s)\s+([,.;!?]))");
    return pattern;
}

// Patterns of the speech chunker.

const text::Regex& boundary() {
    // \G lets a dash match when matching begins inside a run of white space, which the lookbehind
    // alone would refuse. The \b before a single capital holds back "J." but not "USA.".
    static const text::Regex pattern = icuPattern(
        R"re((?:[,;:]["»”\)\]]*(?=\s|$)|(?:\G|(?<!\s))\s+[—–\-]+(?=\s|$)|[、，；：][」』\）\]]*|[،؛](?=\s|$)|)re"
        R"re((?<!Mr)(?<!Mrs)(?<!Ms)(?<!Dr)(?<!Prof)(?<!Sr)(?<!Jr)(?<!etc)(?<!vs)(?<!Inc)(?<!Ltd)(?<!St))re"
        R"re((?<!\b[A-ZА-ЯЁІЇЄҐ])(?<!\bг)(?<!\bр)[.!?…]+["»”\)\]]*(?=\s|$)|[。！？]+[」』\）\]]*))re");
    return pattern;
}

const text::Regex& letterRun() {
    // Combining marks and apostrophes are in neither class, so "don't" gives two runs.
    static const text::Regex pattern = icuPattern(R"([\p{L}\p{N}]+)");
    return pattern;
}

const text::Regex& trailingDash() {
    // The white space is optional here: "wait—" matches from its dash, "wait —" from the space.
    static const text::Regex pattern = JSCompat::regex(R"((?<!\s)\s*[—–\-]+$)");
    return pattern;
}

}  // namespace tolvex::Interpreter::Patterns
