/*
 * Exercises the ICU-backed Regex on UTF-8 text: searching, whole matching, capture groups,
 * splitting, and replacing by template or callback. Matches carry byte offsets into the given text
 * as well as UTF-16 offsets, and many tests use multibyte characters so that a mix-up of the two
 * shows. RegexCursor is compared with allMatches(), which serves as its reference. Faulty
 * patterns, bad templates and searches that run out of stack must throw RegexError and not look
 * like a missing match.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Text/Regex.hpp"

namespace tolvex::text {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Reduces matches to their whole matched texts, so that lists can be compared without offsets.
std::vector<std::string> texts(const std::vector<RegexMatch>& matches) {
    std::vector<std::string> out;
    for (const RegexMatch& match : matches) out.push_back(match.text());
    return out;
}

TEST(Regex, RemovesReasoningBlocksIgnoringCase) {
    // [\s\S] crosses line breaks without dotMatchesAll, and the lazy *? stops at the first closing
    // tag, so the answer between two blocks survives.
    Regex think("<think>[\\s\\S]*?</think>", RegexOption::caseInsensitive);
    EXPECT_EQ(think.replaceAll("<THINK>plan\nmore</Think>Answer <think></think>done", ""), "Answer done");
    EXPECT_EQ(think.replaceAll("<think>unclosed", ""), "<think>unclosed");
}

TEST(Regex, CaseInsensitiveMatchingFoldsCyrillic) {
    Regex label("^(?:\\[(?:translation|переклад)\\]\\s*:?)", RegexOption::caseInsensitive);
    EXPECT_EQ(label.replaceAll("[ПЕРЕКЛАД]: Привіт", ""), " Привіт");
    EXPECT_EQ(label.replaceAll("[Translation]Hi", ""), "Hi");
    EXPECT_FALSE(label.search("Text [переклад]"));

    // A word repeated after a joining word, with the repeat compared ignoring case.
    Regex repeat("(?<![\\p{L}\\p{M}\\p{N}])([\\p{L}\\p{M}\\p{N}]+)(?:, | и | and )\\1(?![\\p{L}\\p{M}\\p{N}])",
                 RegexOption::caseInsensitive);
    // The look-behind stops a match from starting inside a word. "Ну" is passed over because no
    // joining text follows it, then \1 matches "да" against the captured "Да".
    auto match = repeat.firstMatch("Ну Да, да и нет");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->text(), "Да, да");
    EXPECT_EQ(match->text(1), "Да");
    EXPECT_FALSE(repeat.search("Дада, да"));
}

TEST(Regex, ReportsByteAndUtf16RangesIntoTheInput) {
    Regex letters("\\p{L}+");
    const std::string text = "héllo, мир 42 😀x";
    auto matches = letters.allMatches(text);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_THAT(texts(matches), ElementsAre("héllo", "мир", "x"));
    const RegexGroup& word = *matches[1].groups[0];
    EXPECT_EQ(word.begin, 8u);  // "héllo, " is 8 bytes
    EXPECT_EQ(word.end, 14u);
    // In UTF-16 "héllo, " is 7 units, since é takes two bytes but one unit.
    EXPECT_EQ(word.utf16Begin, 7u);
    EXPECT_EQ(word.utf16End, 10u);
    const RegexGroup& last = *matches[2].groups[0];
    EXPECT_EQ(text.substr(last.begin, last.end - last.begin), "x");
    EXPECT_EQ(last.utf16Begin, 16u);  // the emoji takes two UTF-16 units
}

TEST(Regex, ReportsCaptureGroupsIncludingOnesThatTookNoPart) {
    Regex re("(\\d+)😀(x)?(?<tail>b)");
    EXPECT_EQ(re.captureGroupCount(), 3u);
    EXPECT_EQ(re.groupNumber("tail"), 3u);
    EXPECT_EQ(re.groupNumber("missing"), std::nullopt);
    auto match = re.firstMatch("a12😀b");
    ASSERT_TRUE(match);
    // Group 0 is the whole match, so three capture groups make four entries.
    ASSERT_EQ(match->groups.size(), 4u);
    EXPECT_EQ(match->begin(), 1u);
    // The digits take bytes 1 to 3, the emoji 3 to 7 and "b" 7 to 8; ends are exclusive.
    EXPECT_EQ(match->end(), 8u);
    EXPECT_EQ(match->groups[1]->begin, 1u);
    EXPECT_EQ(match->groups[1]->end, 3u);
    // A group that took no part has no range, yet text() reads it as empty, just as it does a
    // number past the last group. Only the entry itself tells an unused group from one that
    // matched nothing.
    EXPECT_FALSE(match->groups[2].has_value());
    EXPECT_EQ(match->text(2), "");
    EXPECT_EQ(match->text(3), "b");
    EXPECT_EQ(match->text(9), "");
    EXPECT_FALSE(re.firstMatch("no digits"));
}

TEST(Regex, WholeMatchDiffersFromSearch) {
    Regex id("[\\w-]+");
    EXPECT_TRUE(id.matches("abc-мир_42"));
    EXPECT_FALSE(id.matches("abc def"));
    EXPECT_TRUE(id.search("abc def"));
    // The + needs at least one character, so an empty text is no whole match.
    EXPECT_FALSE(id.matches(""));
    EXPECT_FALSE(id.search("  !"));
}

TEST(Regex, OptionsChangeAnchorsAndDot) {
    struct Case {
        const char* pattern;
        RegexOption options;
        const char* text;
        bool found;
    };
    // The last two cases need full Unicode case folding: ß folds to "ss", so seven letters match
    // six, and the titlecase digraph matches its lowercase form.
    for (auto [pattern, options, text, found] :
         {Case{"^b", RegexOption::none, "a\nb", false}, Case{"^b", RegexOption::multiline, "a\nb", true},
          Case{"a$", RegexOption::multiline, "a\nb", true}, Case{"a.b", RegexOption::none, "a\nb", false},
          Case{"a.b", RegexOption::dotMatchesAll, "a\nb", true},
          Case{"^A.B", RegexOption::caseInsensitive | RegexOption::dotMatchesAll, "a\nb", true},
          Case{"STRASSE", RegexOption::caseInsensitive, "straße", true},
          Case{"ǅ", RegexOption::caseInsensitive, "ǆ", true}}) {
        EXPECT_EQ(Regex(pattern, options).search(text), found) << pattern << " in " << text;
    }
}

TEST(Regex, UnicodeClassesCoverAllScripts) {
    EXPECT_THAT(Regex("\\s+").split("a\u00A0b\u3000c\u2028d e"), ElementsAre("a", "b", "c", "d", "e"));
    // Here \d takes any decimal digit, unlike the ASCII-only \d of patterns that go through
    // JSCompat.
    EXPECT_THAT(texts(Regex("\\d").allMatches("1٣")), ElementsAre("1", "٣"));
    EXPECT_THAT(texts(Regex("\\b\\w+\\b").allMatches("über-straße")), ElementsAre("über", "straße"));
    EXPECT_THAT(texts(Regex("\\p{Lu}\\p{Ll}+").allMatches("Kyiv Київ")), ElementsAre("Kyiv", "Київ"));
}

TEST(Regex, ReplacesWithTemplates) {
    Regex pairs("(\\w)(\\w)");
    // The é has no second word character beside it, so it is no match and is copied unchanged.
    EXPECT_EQ(pairs.replaceAll("ab cd é", "$2$1"), "ba dc é");
    EXPECT_EQ(pairs.replaceAll("ab", "\\$1"), "$1");
    EXPECT_EQ(Regex("(?<d>\\d+)").replaceAll("x1 y22", "[${d}]"), "x[1] y[22]");
    EXPECT_EQ(Regex("z").replaceAll("abc", "-"), "abc");
}

TEST(Regex, ReplacementTemplateErrorsThrow) {
    Regex pairs("(\\w)(\\w)");
    // The text must match, as here, for the template to be applied; the pattern has two groups, so
    // $5 names none.
    EXPECT_THROW(pairs.replaceAll("ab", "$5"), RegexError);
    EXPECT_THROW(pairs.replaceAll("ab", "${nope}"), RegexError);
}

// ICU backtracks through a loop over a million characters on a stack of limited size: the search fails, and no call
// may pass that off as "nothing found".
TEST(Regex, ASearchThatRunsOutOfStackThrowsFromEveryCall) {
    // The million spaces form one single match, which the loop has to run through in one go.
    const Regex spaces("\\s+");
    const std::string text = "a" + std::string(1'000'000, ' ') + "b";
    EXPECT_THROW(spaces.allMatches(text), RegexError);
    EXPECT_THROW(spaces.replaceAll(text, " "), RegexError);
    EXPECT_THROW(spaces.replaceAll(text, [](const RegexMatch&) { return std::string(" "); }), RegexError);
}

TEST(Regex, ReplacesThroughACallback) {
    Regex number("\\d+");
    // The callback sees the matched text, and its result replaces just that match: "22" has 2
    // bytes and gives <2>.
    std::string replaced = number.replaceAll(
        "a1 b22 😀333", [](const RegexMatch& match) { return "<" + std::to_string(match.text().size()) + ">"; });
    EXPECT_EQ(replaced, "a<1> b<2> 😀<3>");
    EXPECT_EQ(number.replaceAll("none", [](const RegexMatch&) { return std::string("x"); }), "none");
}

TEST(Regex, SplitsKeepingEmptyPieces) {
    struct Case {
        const char* pattern;
        const char* text;
        std::vector<std::string> pieces;
    };
    // In these cases there is one piece more than there are matches, so a separator at either end
    // gives an empty piece and an empty text gives one. A capture group in the separator adds no
    // piece.
    for (const auto& [pattern, text, pieces] :
         {Case{",", "a,b,,c", {"a", "b", "", "c"}}, Case{",", "a,b,", {"a", "b", ""}}, Case{",", ",a", {"", "a"}},
          Case{",", "", {""}}, Case{"\\d+", "a1b22c", {"a", "b", "c"}}, Case{"(-)", "x-y", {"x", "y"}}}) {
        EXPECT_EQ(Regex(pattern).split(text), pieces) << pattern << " on " << text;
    }
}

TEST(Regex, EmptyMatchesAdvanceByWholeCharacters) {
    auto matches = Regex("x*").allMatches("é😀");
    std::vector<std::size_t> starts;
    for (const RegexMatch& match : matches) starts.push_back(match.begin());
    // é takes bytes 0 to 2 and the emoji 2 to 6; the last empty match is at the end of the text.
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 2, 6}));
    EXPECT_EQ(Regex("").replaceAll("ab", "-"), "-a-b-");
}

TEST(Regex, SearchesWithinAByteRange) {
    Regex digit("\\d");
    const std::string text = "1 2 3 4";
    // The third argument is an end offset, not a length: bytes 2 to 5 hold "2" and "3", while a
    // length of 5 would reach the "4" at byte 6.
    EXPECT_THAT(texts(digit.allMatches(text, 2, 5)), ElementsAre("2", "3"));
    auto anchored = Regex("^\\d").firstMatch(text, 4);
    ASSERT_TRUE(anchored);
    EXPECT_EQ(anchored->begin(), 4u);  // the range's start counts as the start for ^
    EXPECT_FALSE(digit.firstMatch(text, 7));
    // A start past the end of the text, even with an end before it, gives no match rather than an
    // error.
    EXPECT_FALSE(digit.firstMatch(text, 99, 3));
    // A start inside a multibyte character moves back to that character.
    auto whole = Regex("é\\d").firstMatch("xé1", 2);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->begin(), 1u);
}

TEST(Regex, ACursorFindsFromEachRestartWhatAllMatchesFinds) {
    // Look-behind, ^ and \b see nothing before a start; empty matches move on by whole characters.
    const std::string text = "Mr. Smith, é😀 x. Dr. Who; yes";
    for (const std::string pattern : {"(?<!Mr)(?<!Dr)\\.", "^\\w+", "\\b\\w", "x*", "[,;]"}) {
        const Regex regex(pattern);
        RegexCursor cursor(regex, text);
        // Restarts go forward and back, and a search may stop before the end.
        for (const std::size_t begin :
             {std::size_t{0}, std::size_t{3}, std::size_t{12}, std::size_t{1}, std::size_t{20}, text.size()}) {
            // Byte 12 is the second byte of é, so this restart also covers a start inside a
            // character.
            cursor.restartAt(begin);
            std::vector<RegexMatch> found;
            while (auto match = cursor.next()) found.push_back(*match);
            EXPECT_EQ(texts(found), texts(regex.allMatches(text, begin))) << pattern << " from " << begin;
            std::vector<std::size_t> starts, expected;
            // Empty matches all have the same text, so only their positions show whether the
            // cursor advanced properly.
            for (const RegexMatch& match : found) starts.push_back(match.groups[0]->utf16Begin);
            for (const RegexMatch& match : regex.allMatches(text, begin))
                expected.push_back(match.groups[0]->utf16Begin);
            EXPECT_EQ(starts, expected) << pattern << " from " << begin;
            cursor.restartAt(begin);
            // Taking one match and stopping leaves the cursor midway, so the next restart must
            // work from a search that was not finished.
            cursor.next();
        }
    }
}

TEST(Regex, CompileErrorsThrowWithThePattern) {
    for (const char* bad : {"(abc", "[z-a]", "a{2,1}", "\\p{NoSuchProperty}", "(?<x>a)(?<x>b)"}) {
        // A try block is used because the message is examined too: it must hold the pattern and
        // the name of ICU's error code.
        try {
            Regex regex(bad);
            ADD_FAILURE() << "compiled: " << bad;
        } catch (const RegexError& error) {
            EXPECT_THAT(error.what(), HasSubstr(bad));
            EXPECT_THAT(error.what(), HasSubstr("U_REGEX_"));
        }
    }
}

TEST(Regex, IllFormedUtf8IsReadAsReplacementCharacters) {
    // The literal is split before "c" because c is a hex digit and would otherwise be read as part
    // of the \xFE escape.
    const std::string bad =
        "ab\xFF\xFE"
        "cd\xE2\x82";
    EXPECT_THAT(texts(Regex("\\p{L}+").allMatches(bad)), ElementsAre("ab", "cd"));
    auto any = Regex("b.c").firstMatch(
        "ab\xFF"
        "c");
    ASSERT_TRUE(any);
    EXPECT_EQ(any->text(),
              "b\xFF"
              "c");  // offsets stay those of the bytes given
    // \xFF and \xFE are read as one replacement character each, while the cut-off pair \xE2\x82
    // gives a single one.
    EXPECT_EQ(Regex("\\uFFFD").replaceAll(bad, "?"), "ab??cd?");
    // Bad bytes outside a match are copied as they were, not turned into U+FFFD.
    EXPECT_EQ(Regex("c").replaceAll(bad, [](const RegexMatch&) { return std::string("C"); }),
              "ab\xFF\xFE"
              "Cd\xE2\x82");
}

TEST(Regex, OneCompiledPatternServesManyThreads) {
    const Regex words("\\p{L}+");
    std::vector<std::size_t> counts(4);
    {
        // Each thread writes only its own element of counts, and leaving this block joins them all
        // before the counts are read.
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < counts.size(); ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round) counts[t] += words.allMatches("один two три four").size();
            });
    }
    // Four words in each of 200 rounds make 800; another number would mean that searches disturbed
    // each other.
    EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](std::size_t n) { return n == 800; }));
}

}  // namespace
}  // namespace tolvex::text
