/*
 * Checks how text at the caret and a model reply become a ghost suggestion: the next words, the
 * rest of a word or a corrected word. The small helpers come first, finding the word at the caret
 * and copying its capitals. The builders that combine them follow, one using a local list of typos
 * and one a reply, and then the checks for replies that merely repeat what is there. A suggestion
 * separates what is shown, what is inserted and what is deleted, so the tests compare whole
 * values.
 */
#include <gtest/gtest.h>

#include "TextEngine/GhostSuggestion.hpp"

namespace tolvex {
namespace {

using namespace TextAssist;

// Next words are added at the caret and remove nothing, so the delete count is 0. The target has
// neither the space in front nor the one after, which belong to the shown and inserted texts.
GhostSuggestion next(std::string display, std::string insertText, std::string target) {
    return {GhostKind::next, std::move(display), std::move(insertText), 0, std::move(target)};
}

// Only the missing letters are shown and inserted, while the target is the whole word: for "hel"
// that is "lo" and "hello".
GhostSuggestion completion(std::string rest, std::string insertText, std::string target) {
    return {GhostKind::completion, std::move(rest), std::move(insertText), 0, std::move(target)};
}

// A correction replaces what was typed, so it alone has a delete count, the length of the wrong
// word before the caret. The arrow is for display and never reaches the inserted text.
GhostSuggestion correction(const std::string& fixed, std::string insertText, std::size_t deleteCount) {
    return {GhostKind::correction, "→ " + fixed, std::move(insertText), deleteCount, fixed};
}

TEST(GhostSuggestion, KindsHaveTheirRawValues) {
    for (const GhostKind kind : GhostKinds::allCases) EXPECT_EQ(GhostKinds::fromRawValue(rawValue(kind)), kind);
    EXPECT_EQ(rawValue(GhostKind::next), "next");
    EXPECT_EQ(GhostKinds::fromRawValue("Next"), std::nullopt);
}

TEST(GhostSuggestion, WordUnitsAreLettersMarksNumbersApostrophesAndHyphens) {
    struct Case {
        char16_t unit;
        bool word;
    };
    // The function sees one UTF-16 unit at a time. An emoji arrives as two surrogates, neither of
    // which is a word unit, so it ends a word. Combining marks have to count, or a word would be
    // cut at an accent or a vowel sign.
    for (const auto& [unit, word] : {
             Case{u'a', true},       Case{u'Ж', true},       Case{u'京', true},
             Case{u'5', true},       Case{u'\u2167', true},  // Ⅷ
             Case{u'\u00B2', true},  Case{u'\u02B0', true},  Case{u'\'', true},
             Case{u'\u2019', true},  Case{u'-', true},       Case{u'\u0301', true},
             Case{u'\u094D', true},  Case{u'\u093F', true},  // an accent, a virama, a vowel sign
             Case{u'\u0E31', true},  Case{u'\u20DD', true},  // a Thai vowel, an enclosing circle
             Case{u' ', false},      Case{u'_', false},      Case{u',', false},
             Case{u'\u200D', false},                                                  // a joiner
             Case{u'\u2014', false}, Case{u'\xD83D', false}, Case{u'\xDE00', false},  // surrogates
         }) {
        EXPECT_EQ(isWordUnit(unit), word) << static_cast<int>(unit);
    }
}

TEST(GhostSuggestion, WordAtCursorFindsTheWordEndingThere) {
    struct Case {
        std::string before, after;
        CursorWord cursor;
    };
    // The first flag is set when white space stands before the caret, and the second when the word
    // goes on after it. The apostrophe in "'s" is a word unit, so it sets the second flag as a
    // letter would. After a comma, or in an empty field, there is no word and no flag.
    for (const auto& [before, after, cursor] : {
             Case{"I like the", "", {"the", false, false}},
             Case{"don't", "", {"don't", false, false}},
             Case{"a well-kno", "", {"well-kno", false, false}},
             Case{"Привет, как де", "", {"де", false, false}},
             Case{"我想去", "", {"我想去", false, false}},
             Case{"I like ", "", {"", true, false}},
             Case{"I like\u00A0", "", {"", true, false}},
             Case{"Hello,", "", {"", false, false}},
             Case{"", "", {"", false, false}},
             Case{"hel", "lo", {"hel", false, true}},
             Case{"hel", "'s", {"hel", false, true}},
             Case{"hel", " lo", {"hel", false, false}},
             Case{"cafe\u0301", "", {"cafe\u0301", false, false}},  // a trailing combining mark stays in its word
             Case{"मैं नमस्", "", {"नमस्", false, false}},              // a virama
             Case{"ধন্যবা", "", {"ধন্যবা", false, false}},            // a vowel sign
             Case{"สวั", "", {"สวั", false, false}},                  // a Thai vowel above
             Case{"न", "\u093E", {"न", false, true}},               // the caret before a vowel sign
             Case{"smile 😀", "", {"", false, false}},
         }) {
        EXPECT_EQ(wordAtCursor(before, after), cursor) << before << "|" << after;
    }
}

TEST(GhostSuggestion, MatchCaseCopiesCapitals) {
    struct Case {
        std::string source, target, result;
    };
    // All capitals are copied only from a source of more than one unit: "TEH" gives "THE", but "I"
    // turns "hello" into "Hello". A capital already in the target is never lowered. Raising "ß"
    // gives two letters, so the result can be longer than the target.
    for (const auto& [source, target, result] : {
             Case{"I", "hello", "Hello"},  // one code unit is a capital, not all caps
             Case{"Teh", "the", "The"},
             Case{"TEH", "the", "THE"},
             Case{"teh", "The", "The"},
             Case{"ВООБЩЕМ", "в общем", "В ОБЩЕМ"},
             Case{"Вообщем", "в общем", "В общем"},
             Case{"Hello", "ßtraße", "SStraße"},
             Case{"Hello", "😀 hi", "😀 hi"},
             Case{"𝐀bc", "word", "word"},  // a source starting outside the BMP
             Case{"123", "abc", "abc"},
             Case{"", "abc", "abc"},
             Case{"Abc", "", ""},
         }) {
        EXPECT_EQ(matchCase(source, target), result) << source << " / " << target;
    }
}

TEST(GhostSuggestion, CommonTyposCorrectTheWordJustTyped) {
    struct Case {
        std::string before, after;
        std::optional<GhostSuggestion> ghost;
    };
    // The delete count covers just the typed word, 7 for "вообщем", and the inserted text replaces
    // it. A space is added after the correction unless the following text begins with a mark such
    // as a comma. An opening parenthesis still gets the space.
    for (const auto& [before, after, ghost] : {
             Case{"I saw teh", "", correction("the", "the ", 3)},
             Case{"I saw Teh", "", correction("The", "The ", 3)},
             Case{"I saw TEH", "", correction("THE", "THE ", 3)},
             Case{"Ну вообщем", "", correction("в общем", "в общем ", 7)},
             Case{"I saw teh", ", then", correction("the", "the", 3)},
             Case{"I saw teh", "(x)", correction("the", "the ", 3)},
             Case{"I saw teh", "re", std::nullopt},  // the caret stands inside a word
             Case{"I saw teh ", "", std::nullopt},
             Case{"I saw the", "", std::nullopt},
         }) {
        EXPECT_EQ(localTypoGhost(before, after), ghost) << before << "|" << after;
    }
}

TEST(GhostSuggestion, RepliesBecomeGhostsAtTheCaret) {
    struct Case {
        std::string name, before, after, reply;
        std::optional<GhostSuggestion> ghost;
    };
    // In the first case the reply starts with "to the", which already ends the text. That echo is
    // dropped, and three of the four words left are offered. The inserted text ends in a space
    // unless the text after the caret makes one unnecessary. Letters already typed are kept as
    // they are: "HEL" gets "lo", and the target reads "HELlo". An accent typed as a separate mark
    // still matches a reply that has it as one character.
    const std::vector<Case> cases{
        {"an echo is dropped and three words shown", "I want to go to the ", "", "to the store and buy milk",
         next("store and buy", "store and buy ", "store and buy")},
        {"no trailing space before a space", "I want to go to the ", " now", "to the store and buy milk",
         next("store and buy", "store and buy", "store and buy")},
        {"punctuation between words stays, after the last goes", "We need ", "", "eggs, milk, and bread.",
         next("eggs, milk, and", "eggs, milk, and ", "eggs, milk, and")},
        {"runs of white space become one space", "We need ", "", "eggs\u00A0\u00A0 and  milk",
         next("eggs and milk", "eggs and milk ", "eggs and milk")},
        {"repeated recent words are skipped", "I love you ", "", "you you are great",
         next("are great", "are great ", "are great")},
        {"a typed whole word gets the next words", "I like the", "", "the cat sat",
         next(" cat sat", " cat sat ", "cat sat")},
        {"the rest of a word", "Say hel", "", "hello there", completion("lo", "lo ", "hello")},
        {"the rest in the answer's letters", "Say HEL", "!", "hello", completion("lo", "lo", "HELlo")},
        {"Cyrillic", "Привет, как де", "", "дела", completion("ла", "ла ", "дела")},
        {"CJK", "我想", "", "我想去北京", completion("去北京", "去北京 ", "我想去北京")},
        {"a typo fixed from the answer", "I saw teh", "", "the", correction("the", "the ", 3)},
        {"a typo keeps the typed capital", "Teh", "", "the cat", correction("The", "The ", 3)},
        {"a word of two units is never corrected", "go hi", "", "ho", std::nullopt},
        {"the typed word stands later in the answer", "I saw hte", "", "the hte", std::nullopt},
        {"an answer too far from the word", "I saw xyzq", "", "banana", std::nullopt},
        {"a quoted answer is cleaned", "Say hel", "", "\"hello\"", completion("lo", "lo ", "hello")},
        {"only the first line counts", "I want ", "", "to go\nsomewhere else", next("to go", "to go ", "to go")},
        {"emoji in the text", "Good morning 😀 ", "", "have a nice day",
         next("have a nice", "have a nice ", "have a nice")},
        {"an echo of the whole reply leaves nothing", "I want to go ", "", "to go", std::nullopt},
        {"a backtick", "Call ", "", "`run()` now", std::nullopt},
        {"a brace", "Call ", "", "it {now}", std::nullopt},
        {"an empty answer", "Hello ", "", " \n ", std::nullopt},
        {"the caret inside a word", "hel", "lo", "hello", std::nullopt},
        {"right after a comma", "Hello,", "", "world", std::nullopt},
        {"an empty field", "", "", "Hello", std::nullopt},
        {"a whole word typed with a decomposed accent", "cafe\u0301", "", "café au lait",
         next(" au lait", " au lait ", "au lait")},
        {"the rest of a word typed with a decomposed accent", "Nous sommes alle\u0301", "", "allés",
         completion("s", "s ", "alle\u0301s")},
        {"the rest of a word after a virama", "नमस्", "", "नमस्ते", completion("ते", "ते ", "नमस्ते")},
        {"the rest of a word after a vowel sign", "ধন্যবা", "", "ধন্যবাদ", completion("দ", "দ ", "ধন্যবাদ")},
    };
    for (const auto& test : cases)
        EXPECT_EQ(buildGhostSuggestion(test.before, test.after, test.reply), test.ghost) << test.name;
}

// The typed word repeats the word before it: whether the reply's first word is an echo or the typed word depends
// on whether the next reply word completes it.
TEST(GhostSuggestion, AnEchoedTypedWordStaysUnlessTheNextReplyWordStartsWithIt) {
    // The reply's first "to" could be the typed word or an echo of the one before. "tomorrow"
    // begins with the typed "to", so the first word is taken as an echo and "morrow" completes the
    // word. In the next check "the" doesn't begin with it, so "to" is the typed word and the rest
    // follows.
    EXPECT_EQ(buildGhostSuggestion("go to to", "", "to tomorrow"), completion("morrow", "morrow ", "tomorrow"));
    EXPECT_EQ(buildGhostSuggestion("go to to", "", "to the park"), next(" the park", " the park ", "the park"));
    EXPECT_TRUE(replyRepeatsWord("go home home", "home"));  // one reply word always stays
}

TEST(GhostSuggestion, EchoesCompareAtMostTwelveWords) {
    // Thirteen words, one more than the comparison looks at. A reply repeating the last twelve is
    // recognized as an echo, but one repeating all thirteen is not.
    const std::string before = "one two three four five six seven eight nine ten eleven twelve thirteen ";
    EXPECT_TRUE(replyOnlyEchoes(before, "two three four five six seven eight nine ten eleven twelve thirteen"));
    EXPECT_FALSE(replyOnlyEchoes(before, "one two three four five six seven eight nine ten eleven twelve thirteen"));
    // Quotation marks and capitals don't hide an echo.
    EXPECT_TRUE(replyOnlyEchoes(before, "\"Twelve thirteen\""));
    EXPECT_FALSE(replyOnlyEchoes(before, "thirteen fourteen"));
    // A reply without a word has nothing to repeat, so it isn't reported as an echo.
    EXPECT_FALSE(replyOnlyEchoes(before, "..."));
}

TEST(GhostSuggestion, ReplyRepeatsWordWhenOnlyTheTypedWordRemains) {
    struct Case {
        std::string before, reply;
        bool repeats;
    };
    // The echo is removed before the comparison: in "going home" the first word goes, and "home"
    // equals the word at the caret. With "home now" something new is left over, so the reply is
    // still of use.
    for (const auto& [before, reply, repeats] : {
             Case{"I am going home", "going home", true},  // the echo "going" removed
             Case{"I am going home", "Home", true},
             Case{"I am going home", "home now", false},
             Case{"I am going ", "going", false},  // no word at the caret
             Case{"I am going home", "house", false},
         }) {
        EXPECT_EQ(replyRepeatsWord(before, reply), repeats) << before << " / " << reply;
    }
}

TEST(GhostSuggestion, AfterWholeWordPutsASpaceInFrontOfNextWords) {
    // The space goes into the shown and the inserted text but not into the target. The other two
    // kinds give nullopt, because they continue or replace the typed word and would be wrong after
    // a space.
    EXPECT_EQ(afterWholeWord(next("cat sat", "cat sat ", "cat sat")), next(" cat sat", " cat sat ", "cat sat"));
    EXPECT_EQ(afterWholeWord(completion("lo", "lo ", "hello")), std::nullopt);
    EXPECT_EQ(afterWholeWord(correction("the", "the ", 3)), std::nullopt);
}

TEST(GhostSuggestion, PartialWordsSplitOffTheEnd) {
    struct Case {
        std::string before, after;
        PartialWordSplit split;
    };
    // The two parts joined give back the text before the caret, with the partial word moved into
    // the second. When the word continues after the caret, as in "thi" and "nk", nothing is split
    // off, since that word isn't being typed at its end.
    for (const auto& [before, after, split] : {
             Case{"Я думаю что он пр", "", {"Я думаю что он ", "пр"}},
             Case{"I think 😀", "", {"I think 😀", ""}},
             Case{"I think ", "", {"I think ", ""}},
             Case{"I thi", "nk", {"I thi", ""}},
         }) {
        EXPECT_EQ(splitTrailingPartialWord(before, after), split) << before;
    }
}

TEST(GhostSuggestion, EndsWithWordComparesTheLastWordLowerCased) {
    // The period after the last word is passed over and its capital ignored. In the next check
    // "home" is in the text but isn't its last word, so it doesn't count.
    EXPECT_TRUE(endsWithWord("Я думаю, что он Пришёл.", "пришёл"));
    EXPECT_FALSE(endsWithWord("I went home now", "home"));
    EXPECT_FALSE(endsWithWord("!!!", ""));
    // Counts characters as a reader sees them. The letter with its combining accent is one, and
    // the thumb with its skin tone is another, though both are made of several code points.
    EXPECT_EQ(graphemeLength("e\u0301👍🏽"), 2u);
}

}  // namespace
}  // namespace tolvex
