/*
 * Tests the rules that decide whether a model's answer may replace a user's text. Counting letters
 * by script comes first, then telling languages apart, then cleaning a reply of its wrapping, and
 * last accepting or refusing a correction as a whole. Most tests are tables whose rows pair an
 * input with its expected result, and the row's text or name is printed on failure. Only the check
 * for a changed language takes a recognizer, here a fake with fixed scores, so no result depends
 * on a real one.
 */
#include <gtest/gtest.h>

#include "TextEngine/TextAssist.hpp"
#include "support/FakeLanguageRecognizer.hpp"

namespace tolvex {
namespace {

using test::FakeLanguageRecognizer;
using TextAssist::WritingScript;

// The main script is measured against all letters, including those of no known script. In "Hello
// αβ world" Latin has 10 of 12 and wins; in "שלום abc" it has only 3 of 7, so there is no main
// script. That text does not count as mixed either, because just one known script occurs in it.
// Digits, spaces, punctuation and emoji are not letters.
TEST(TextAssist, ScriptsCountLettersAndTheMainScriptHoldsMoreThanHalf) {
    struct Case {
        std::string text;
        std::size_t letters;
        std::optional<WritingScript> main;
        bool mixes;
    };
    for (const auto& [text, letters, main, mixes] : {
             Case{"Hello αβ world", 12, WritingScript::latin, true}, Case{"abc αβγδ", 7, WritingScript::greek, true},
             Case{"abc αβγ", 6, std::nullopt, true},  // exactly half is not more than half
             Case{"1234 !!!", 0, std::nullopt, false}, Case{"", 0, std::nullopt, false},
             Case{"Привет, мир 👋", 9, WritingScript::cyrillic, false}, Case{"Ἀθῆναι", 6, WritingScript::greek, false},
             Case{"مرحبا", 5, WritingScript::arabic, false}, Case{"कमल", 3, WritingScript::devanagari, false},
             Case{"안녕하세요", 5, WritingScript::hangul, false}, Case{"東京です", 4, WritingScript::japanese, false},
             Case{"我爱北京", 4, WritingScript::japanese, false}, Case{"ｱｲｳ", 3, WritingScript::japanese, false},
             Case{"שלום abc", 7, std::nullopt, false},  // Hebrew letters belong to no script
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextAssist::scripts(text).letters, letters);
        EXPECT_EQ(TextAssist::mainScript(text), main);
        EXPECT_EQ(TextAssist::mixesScripts(text), mixes);
    }
}

// A failed comparison of scripts names them.
TEST(TextAssist, ScriptsPrintAsTheirNames) {
    EXPECT_EQ(testing::PrintToString(WritingScript::latin), "latin");
    EXPECT_EQ(testing::PrintToString(WritingScript::japanese), "japanese");
    // googletest prints the value of an optional in parentheses.
    EXPECT_EQ(testing::PrintToString(std::optional(WritingScript::cyrillic)), "(cyrillic)");
}

TEST(TextAssist, LanguageCodesHaveTheirScripts) {
    struct Case {
        std::string code;
        WritingScript script;
    };
    // Latin is also the answer for codes without a script of their own here, such as "zh" and the
    // empty code.
    for (const auto& [code, script] : {
             Case{"ru", WritingScript::cyrillic},
             Case{"uk", WritingScript::cyrillic},
             Case{"bg", WritingScript::cyrillic},
             Case{"el", WritingScript::greek},
             Case{"ar", WritingScript::arabic},
             Case{"hi", WritingScript::devanagari},
             Case{"ko", WritingScript::hangul},
             Case{"ja", WritingScript::japanese},
             Case{"zh", WritingScript::latin},
             Case{"en", WritingScript::latin},
             Case{"", WritingScript::latin},
         }) {
        EXPECT_EQ(TextAssist::WritingScripts::of(code), script) << code;
    }
    struct Language {
        std::string text;
        std::optional<std::string> code;
    };
    // A script names a language only where it points to a single one in this table. Cyrillic and
    // Latin are shared by several languages and give none, while ideographs alone count as
    // Japanese.
    for (const auto& [text, code] : {
             Language{"Καλημέρα", "el"},
             Language{"مرحبا", "ar"},
             Language{"कमल", "hi"},
             Language{"안녕", "ko"},
             Language{"東京", "ja"},
             Language{"Привет", std::nullopt},
             Language{"Hello", std::nullopt},
             Language{"42", std::nullopt},
         }) {
        EXPECT_EQ(TextAssist::languageOfScript(text), code) << text;
    }
}

TEST(TextAssist, IsWrittenChecksScriptShareAndTellingLetters) {
    struct Case {
        std::string text, code;
        bool written;
    };
    // Cyrillic languages have to pass two tests: enough letters of the script, and letters that
    // fit the language. "Привет как дела" is all Cyrillic but fails for both "ru" and "uk", as it
    // has no letter that tells either apart. Bulgarian asks for no such letter and only refuses
    // foreign ones, like the Ё in "Ёлка". A text without letters passes for "en", since nothing in
    // it is outside Latin.
    for (const auto& [text, code, written] : {
             Case{"Вы это видели", "ru", true},
             Case{"Привет как дела", "ru", false},  // no ы, э, ё
             Case{"Ёж и її", "ru", false},          // a Ukrainian letter too
             Case{"Привіт, як справи", "uk", true},
             Case{"Привет как дела", "uk", false},
             Case{"Здравей, как си", "bg", true},
             Case{"Ёлка", "bg", false},
             Case{"abcde фывап", "ru", false},  // 5 of 10 Cyrillic fails the 60 % share
             Case{"abcd фывапр", "ru", true},   // 6 of 10 passes
             Case{"Hello world 😀", "en", true},
             Case{"Hello мир", "en", false},  // a Latin-script language wants every letter Latin
             Case{"1234 !!!", "en", true},
             Case{"我爱北京", "zh", false},  // Chinese counts as Latin-script: ideographs never pass
             Case{"東京です", "ja", true},
             Case{"Καλημέρα", "el", true},
         }) {
        EXPECT_EQ(TextAssist::isWritten(text, code), written) << text << " in " << code;
    }
}

TEST(TextAssist, ChangesScriptOnlyBetweenTwoMainScripts) {
    struct Case {
        std::string original, corrected;
        bool changes;
    };
    for (const auto& [original, corrected, changes] : {
             Case{"Hello world", "Привет мир", true},
             Case{"Привет мир", "Привет, мир!", false},
             Case{"1234", "Привет", false},   // no main script before
             Case{"Hello", "1234 ✓", false},  // none after
             Case{"東京です", "Tokyo desu", true},
         }) {
        EXPECT_EQ(TextAssist::changesScript(original, corrected), changes) << original << " → " << corrected;
    }
}

TEST(TextAssist, ChangesLanguageByLettersThenNewWordsThenTheRecognizer) {
    // The scores set up the limit of certainty: German at 0.95 counts as a change from English, at
    // 0.69 it does not.
    const FakeLanguageRecognizer recognizer({
        {"Hello my dear friend", {{"en", 0.95}}},
        {"Hallo mein lieber Freund", {{"de", 0.95}}},
        {"Hello my dear friends", {{"en", 0.9}}},
        {"Hallo mein lieber Freundchen", {{"de", 0.69}}},
    });
    const std::vector<std::string> codes{"en", "de", "ru", "uk"};
    struct Case {
        std::string original, corrected;
        bool changes;
    };
    // The rows follow the order of the checks. In the first, ї gives way to ё, so the letters
    // decide. In "Я її бачу, что люблю" the ї is still there, so the letters show no change and
    // the new word "что" decides. The Latin rows have neither sign and depend on the recognizer's
    // scores for both texts.
    for (const auto& [original, corrected, changes] : {
             Case{"Я її бачив", "Я её видел", true},                     // Ukrainian original, Russian letters
             Case{"Мы это видели", "Ми це бачили і", true},              // Russian original, Ukrainian letters
             Case{"Я її бачу, бо люблю", "Я її бачу, что люблю", true},  // a Russian word comes in
             Case{"Вы это знаете", "Вы это знаете, коли", true},         // a Ukrainian word comes in
             Case{"Я її бачу", "Я її бачу, бо люблю", false},            // only Ukrainian words fixed
             Case{"Hello my dear friend", "Hallo mein lieber Freund", true},
             Case{"Hello my dear friend", "Hello my dear friends", false},
             Case{"Hello my dear friend", "Hallo mein lieber Freundchen", false},  // not sure of the correction
             Case{"Hello", "Hallo mein lieber Freund", false},  // too short to be sure of the original
         }) {
        EXPECT_EQ(TextAssist::changesLanguage(original, corrected, codes, recognizer), changes)
            << original << " → " << corrected;
    }
}

TEST(TextAssist, LetterAndWordTestsDecideWithoutTheRecognizer) {
    // Nothing is scripted for this recognizer and the list of languages is empty, so both results
    // must come from the texts alone. The count of calls at the end proves that it was not even
    // asked.
    const FakeLanguageRecognizer recognizer;
    EXPECT_TRUE(TextAssist::changesLanguage("Я її бачив там", "Я её видел там", {}, recognizer));
    EXPECT_TRUE(TextAssist::changesLanguage("Я її бачив там", "Я її бачив там и", {}, recognizer));
    EXPECT_EQ(recognizer.calls(), 0);
}

TEST(TextAssist, RevertScriptSwapsPutsBackWordsThatOnlyChangedAlphabet) {
    struct Case {
        std::string original, corrected, reverted;
    };
    // A word goes back only if the correction put a word of another alphabet in its place, in
    // either direction. Other edits in the same text survive: the comma after "Привет" stays,
    // because that word is Cyrillic before and after.
    for (const auto& [original, corrected, reverted] : {
             Case{"Я купил iPhone вчера", "Я купил айфон вчера", "Я купил iPhone вчера"},
             Case{"Открой Telegram, пожалуйста", "Открой Телеграм, пожалуйста", "Открой Telegram, пожалуйста"},
             Case{"Это компьютер", "Это computer", "Это компьютер"},
             Case{"I like teh cat", "I like the cat", "I like the cat"},      // Latin for Latin stays
             Case{"I like the big cat", "I like the cat", "I like the cat"},  // a plain deletion stays deleted
             Case{"Привет мир", "Привет, мир 😀", "Привет, мир 😀"},
             Case{"", "", ""},
         }) {
        EXPECT_EQ(TextAssist::revertScriptSwaps(original, corrected), reverted) << original << " → " << corrected;
    }
}

TEST(TextAssist, DictationCleanupMustHaveAPlausibleLength) {
    struct Case {
        std::string original, answer;
        std::optional<std::string> cleaned;
    };
    const std::string ten = "abcdefghij";
    // The upper limit on the answer's length loosens for short texts: 4 characters allow 25, about
    // six times as many, while 10 allow 34, only 3.4 times as many. The lower limit shows at 100
    // characters, where 35 pass and 34 do not. The answer is cleaned first, so the reasoning and
    // quotation marks in the Russian row are gone from the result. A blank original or answer
    // gives none.
    for (const auto& [original, answer, cleaned] : {
             Case{"abcd", std::string(25, 'x'), std::string(25, 'x')},  // 4 characters allow 25 (ratio 6.4)
             Case{"abcd", std::string(26, 'x'), std::nullopt},
             Case{ten, std::string(34, 'y'), std::string(34, 'y')},
             Case{ten, std::string(35, 'y'), std::nullopt},
             Case{std::string(100, 'a'), std::string(35, 'b'), std::string(35, 'b')},
             Case{std::string(100, 'a'), std::string(34, 'b'), std::nullopt},  // under 35 %
             Case{"  привет мир  ", "<think>hm</think> «Привет, мир.» ", "Привет, мир."},
             Case{"日本語です", "日本語です。", "日本語です。"},
             Case{"   ", "text", std::nullopt},
             Case{"text", " \n", std::nullopt},
         }) {
        EXPECT_EQ(TextAssist::normalizeDictationCleanup(original, answer), cleaned) << original << " → " << answer;
    }
}

TEST(TextAssist, CleanModelTextKeepsTheTagsOfTheOriginal) {
    // The tag here is part of the user's own text. Cutting a reply at its last closing tag would
    // leave only ", and then the model answers." of the faithful answer.
    const std::string original = "in the template close the reasoning with </think> and then the model answers";
    const std::string faithful = "In the template, close the reasoning with </think>, and then the model answers.";
    // The replies have no reasoning, reasoning in square-bracket tags, and reasoning whose opening
    // tag is missing. The last holds two closing tags, of which only the first may be taken as the
    // end of the reasoning.
    for (const auto& reply : {faithful, "[THINK]Commas.[/THINK]" + faithful, "Commas.</think>\n" + faithful})
        EXPECT_EQ(TextAssist::cleanModelText(reply, original), faithful) << reply;
    EXPECT_EQ(TextAssist::normalizeDictationCleanup(original, faithful), faithful);
}

TEST(TextAssist, CleanModelTextStripsReasoningFencesTagsLabelsAndQuotes) {
    struct Case {
        std::string reply;
        std::optional<std::string> original;
        std::string cleaned;
    };
    // The wrapping comes off from the outside in: quotation marks are at the edges only once the
    // reasoning before them is gone. The first two rows give the same reply with different
    // originals, and the marks stay only where the original was quoted too. Without an original
    // they are removed. Tags and labels match in any case, and a label may have a space before its
    // colon.
    for (const auto& [reply, original, cleaned] : {
             Case{"<think>Let me see.</think>\n«Привет»", "Привет", "Привет"},
             Case{"<think>Let me see.</think>\n«Привет»", "«Привет»", "«Привет»"},
             Case{"<THINK>a</THINK><thought>b</thought>Hello", std::nullopt, "Hello"},
             Case{"the user wants a fix.\n</think>\nHello there", std::nullopt, "Hello there"},  // opening cut off
             Case{"Corrected: Hello", std::nullopt, "Hello"},
             Case{"ИСПРАВЛЕННЫЙ ТЕКСТ :  Привет", std::nullopt, "Привет"},
             Case{"```markdown\nHello 😀\n```", std::nullopt, "Hello 😀"},
             Case{"```\n東京です\n```", std::nullopt, "東京です"},
             Case{"<text> Hello </text>", std::nullopt, "Hello"},
             Case{"\"Hello\"", std::nullopt, "Hello"},
             Case{"“Hello”", "„Hallo“", "“Hello”"},  // the original was quoted itself
             Case{"'a'", std::nullopt, "a"},
             Case{"\"", std::nullopt, "\""},            // one character is no pair of quotes
             Case{"„Hallo“", std::nullopt, "„Hallo“"},  // „ does not open a reply's quotes
             Case{"  plain  ", std::nullopt, "plain"},
         }) {
        EXPECT_EQ(TextAssist::cleanModelText(reply, original), cleaned) << reply;
    }
}

TEST(TextAssist, IsQuotedHasItsOwnOpeningAndClosingSets) {
    struct Case {
        std::optional<std::string> text;
        bool quoted;
    };
    // Outer white space is ignored, and what remains needs two characters, so a lone mark is not
    // quoted. The sets are not matched pairs: “ closes „Hallo“ and also opens “Hello“. The „
    // counts as an opening mark here, although cleanModelText leaves it on a reply.
    for (const auto& [text, quoted] : {
             Case{std::nullopt, false},
             Case{"", false},
             Case{" \" ", false},
             Case{"„Hallo“", true},
             Case{"“Hello“", true},
             Case{"«Привет»", true},
             Case{"‚ja‘", true},
             Case{" 'x' \n", true},
             Case{"`code`", true},
             Case{"\"😀\"", true},
             Case{"»nein«", false},
             Case{"“Hello", false},
             Case{"Hello”", false},
             Case{"”Hello“", false},
         }) {
        EXPECT_EQ(TextAssist::isQuoted(text), quoted) << text.value_or("(none)");
    }
}

// The answer is cleaned and put on one line, and additions that proofreading should not make are
// taken back. What is left is then compared with the original. So "how are you." loses its period,
// equals the original and is refused, while "How are you." still has its capital letter and is
// accepted as "How are you".
TEST(TextAssist, NormalizeCorrectionAcceptsOnlySmallRealCorrections) {
    struct Case {
        std::string name, original, answer;
        std::optional<std::string> accepted;
    };
    // A replaced word counts as two changes, one out and one in: six replaced words make 12, and
    // the added "siete" makes 13. Ten words allow 12, three words and even one word allow 4. Added
    // punctuation marks count too. Above the limit, a correction passes only if its letters stay
    // close, as in "teh quik brwn", which saves texts full of typos. Vowel signs must count in
    // that comparison: the Hindi row keeps every consonant, so the consonants alone would look
    // unchanged.
    const std::vector<Case> cases{
        {"a fixed word", "I recieve it yesterday", "I received it yesterday", "I received it yesterday"},
        {"the original's white space around it", "\n  i recieve it\t", "I receive it", "\n  I receive it\t"},
        {"the answer cleaned first", "i recieve it", "<think>hmm</think>Corrected: \"I receive it\"", "I receive it"},
        {"line breaks of the answer become spaces", "i see it now", "I see\r\nit now", "I see it now"},
        {"spacing only", "I like  cats", "I like cats", std::nullopt},
        {"line breaks only", "one two three", "one two\nthree", std::nullopt},
        {"unchanged", " hello there ", "hello there", std::nullopt},
        {"an empty answer", "hello there", "<think>all fine</think>", std::nullopt},
        {"a blank original", "  \n ", "Hello", std::nullopt},
        {"a final period only", "how are you", "how are you.", std::nullopt},
        {"a final period is dropped from a fix", "how are you", "How are you.", "How are you"},
        {"a final period is kept after final punctuation", "I go home.", "I went home.", "I went home."},
        {"an ellipsis is kept", "wait for me", "Wait for me..", "Wait for me.."},
        {"«» only", "он сказал привет", "он сказал «привет»", std::nullopt},
        {"«» dropped from a fix", "он сказал превет мне", "он сказал «привет» мне", "он сказал привет мне"},
        {"quotation marks kept when the original has some", "he said \"hi\" to me", "He said «hi» to me",
         "He said «hi» to me"},
        {"a word moved to Latin letters is put back", "я купил новый айфон вчера", "я купила новый iPhone вчера",
         "я купила новый айфон вчера"},
        {"too long: ratio above 1.6", "ok fine", "OK, fine, I will do it tomorrow", std::nullopt},
        {"too short: ratio below 0.6", "this is a rather long sentence", "this is long", std::nullopt},
        {"10 words, 12 changed", "one two three four five six seven eight nine ten",
         "uno dos tres cuatro cinco seis seven eight nine ten", "uno dos tres cuatro cinco seis seven eight nine ten"},
        {"10 words, 13 changed, letters far apart", "one two three four five six seven eight nine ten",
         "uno dos tres cuatro cinco seis siete seven eight nine ten", std::nullopt},
        {"10 words, 13 changed, letters close", "teh quik brwn fox jumpd ovr the lazy any one",
         "the quick brown fox jumped over the lazy anyone", "the quick brown fox jumped over the lazy anyone"},
        {"4 words, 5 changed: allowed is rounded up", "cat sat on mat", "dog sat on a rug", "dog sat on a rug"},
        {"3 words, 4 changed", "cat sat mat", "dog sat rug", "dog sat rug"},
        {"3 words, 5 changed, letters far apart", "cat sat mat", "dog sat on rug", std::nullopt},
        {"3 words, 4 changed and 3 marks added, letters far apart", "cat sat mat", "dog, sat; rug!", std::nullopt},
        {"1 word, 4 changed", "xxxxxxxxxx", "yy zz wwww", "yy zz wwww"},
        {"1 word, 5 changed, letters far apart", "xxxxxxxxxx", "yy zz ww vv", std::nullopt},
        {"no letters to compare", "1 2 3 4 5 6 7 8 9 10", "10 9 8 7 6 5 4 3 2 1 0", std::nullopt},
        {"5 words, 10 changed, every vowel sign rewritten", "कि कु के को कौ", "का की कू कै कं", std::nullopt},
    };
    for (const auto& test : cases)
        EXPECT_EQ(TextAssist::normalizeCorrection(test.original, test.answer).accepted(), test.accepted) << test.name;
}

// These marks must come through as whole characters. The single man is also the first code point
// of the family emoji, and the keycap begins with a plain digit, so a search for parts would miss
// both losses. Marks may be lost from the original in no row, but the previous test accepts «»
// that replace ASCII quotation marks, and drops them when the original has no quotation marks at
// all.
TEST(TextAssist, NormalizeCorrectionKeepsEveryEmojiSymbolAndForeignPunctuationMark) {
    struct Case {
        std::string name, original, answer;
        std::optional<std::string> accepted;
    };
    const std::vector<Case> cases{
        {"an emoji dropped", "I love this song 😍 so much", "I love this song so much", std::nullopt},
        {"an emoji altered with a fix", "see you tomorow 😀", "see you tomorrow 🙂", std::nullopt},
        {"a family turned into one person", "my family 👨‍👩‍👧 is here", "my family 👨 is here",
         std::nullopt},
        {"a skin tone dropped", "great work 👍🏽 thanks", "great work 👍 thanks", std::nullopt},
        {"a flag altered", "greetings from Kyiv 🇺🇦 friends", "greetings from Kyiv 🇺🇸 friends", std::nullopt},
        {"a keycap reduced to its digit", "press 1️⃣ to start", "press 1 to start", std::nullopt},
        {"© spelled out", "© 2024 Acme corp", "(c) 2024 Acme Corp", std::nullopt},
        {"a math symbol spelled out", "if x ≤ 5 then stop", "if x <= 5, then stop", std::nullopt},
        {"«» dropped from a Russian text", "он сказал «привет» мне", "Он сказал привет мне", std::nullopt},
        {"a Russian dash made a hyphen", "Москва — столица россии", "Москва - столица России", std::nullopt},
        {"CJK punctuation made ASCII", "今日は晴れ、明日は雨です。", "今日は晴れ,明日は雨です.", std::nullopt},
        // Words, white space and ASCII punctuation are proofreading's to fix; what it leaves in place is kept.
        {"a fix beside a kept emoji", "i recieve it 😀", "I received it 😀", "I received it 😀"},
        {"a comma added beside a kept flag", "привет как дела 🇺🇦", "Привет, как дела 🇺🇦", "Привет, как дела 🇺🇦"},
        {"ASCII punctuation altered", "hello world; how are you 🙂", "Hello world, how are you 🙂",
         "Hello world, how are you 🙂"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(TextAssist::normalizeCorrection(test.original, test.answer).accepted(), test.accepted) << test.name;
}

// The distance is the smallest number of insertions, deletions and replacements. From "кот" to
// "киты" it is 2: о becomes и, and ы is added. With an empty side it is the other side's length.
TEST(TextAssist, EditDistanceCountsWholeElements) {
    using Characters = std::vector<std::string>;
    EXPECT_EQ(TextAssist::editDistance(Characters{}, Characters{"a", "b"}), 2u);
    EXPECT_EQ(TextAssist::editDistance(Characters{"a", "b"}, Characters{}), 2u);
    EXPECT_EQ(TextAssist::editDistance(Characters{"к", "о", "т"}, Characters{"к", "и", "т", "ы"}), 2u);
    // As code points the skin tone would be a separate element. Held in one string, the emoji
    // differs as a whole and costs one replacement.
    EXPECT_EQ(TextAssist::editDistance(Characters{"👍🏽", "a"}, Characters{"👍", "a"}), 1u);  // one character each
    // The same function takes a string of UTF-16 units: k becomes s, e becomes i, and g is added.
    EXPECT_EQ(TextAssist::editDistance(std::u16string(u"kitten"), std::u16string(u"sitting")), 3u);
}

}  // namespace
}  // namespace tolvex
