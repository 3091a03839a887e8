/*
 * Checks the helpers for Chinese, Japanese and Korean text: telling characters by range, joining
 * pieces, and splitting text into words, tokens and word spans. Chinese and Japanese, written
 * without spaces, are expected to be cut at word boundaries, while other scripts split into runs
 * of letters or digits. Words leave out spaces, punctuation and emoji; tokens keep them, so that
 * they add up to the text again; spans locate the words in bytes and in UTF-16 units.
 */
#include <gtest/gtest.h>

#include "Text/CJK.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {
namespace {

TEST(CJK, RangesCoverHanKanaAndFullWidthFormsButNotHangul) {
    for (char32_t c : {U'\u3000', U'\u3002', U'\u3042', U'\u30FF', U'\u31F0', U'\u3400', U'\u4E00', U'\u9FFF',
                       U'\uF900', U'\uFF0C', U'\uFF11', U'\uFFEF'}) {
        EXPECT_TRUE(CJK::isCJK(c)) << std::hex << int(c);
    }
    // U+2FFF, U+3100 and U+FFF0 each stand right next to an accepted character. U+AC00 is a Hangul
    // syllable, and U+20000, a Han character beyond the first plane, is not counted either.
    for (char32_t c : {U'a', U'\u2FFF', U'\u3100', U'\uAC00', U'\uFFF0', U'\U00020000'}) {
        EXPECT_FALSE(CJK::isCJK(c)) << std::hex << int(c);
    }
    EXPECT_TRUE(CJK::contains("abc \uFF11"));
    EXPECT_FALSE(CJK::contains("한국어"));
    EXPECT_FALSE(CJK::contains(""));
}

TEST(CJK, JoinPutsASpaceOnlyWhereTheSeamNeedsOne) {
    struct Case {
        std::vector<std::string> pieces;
        std::string joined;
    };
    // No space goes in where CJK characters meet or where whitespace is already at the seam. One
    // CJK side is not enough, as "Hello 世界" shows. An empty piece adds no second space, and Korean
    // is spaced as Latin text is.
    for (const auto& [pieces, joined] :
         {Case{{"我们", "走了"}, "我们走了"}, Case{{"Hello", "世界"}, "Hello 世界"},
          Case{{"Hello ", "world"}, "Hello world"}, Case{{"Hello", "", "world"}, "Hello world"},
          Case{{"안녕", "하세요"}, "안녕 하세요"}, Case{{"はい，", "漢字"}, "はい，漢字"}, Case{{"a", "\nb"}, "a\nb"},
          Case{{}, ""}}) {
        EXPECT_EQ(CJK::join(pieces), joined);
    }
}

TEST(CJK, SentenceEndsAreTheThreeFullWidthMarks) {
    EXPECT_EQ(CJK::sentenceEnds, U"。！？");
    EXPECT_EQ(CJK::sentenceEnds.find(U'.'), std::u32string_view::npos);
}

TEST(CJK, WordsAreLetterRunsOrTheWordBreakersPiecesWithALetterOrNumber) {
    using Words = std::vector<std::string>;
    struct Case {
        std::string text;
        Words words;
    };
    // An apostrophe or hyphen ends a word, so "don't" gives "don" and "t". In Japanese text a
    // number parts from its counter, "１２３" from "個", and pieces with neither letter nor number,
    // such as "。", are dropped.
    for (const auto& [text, words] : {
             Case{"I don't know, well-known 42!", {"I", "don", "t", "know", "well", "known", "42"}},
             Case{"Привет, мир! Ёлка 2024 👍", {"Привет", "мир", "Ёлка", "2024"}},
             Case{"안녕하세요 세계", {"안녕하세요", "세계"}},
             Case{"...  —", {}},
             Case{"", {}},
             Case{"我们今天去北京。", {"我们", "今天", "去", "北京"}},
             Case{"東京に行きます！", {"東京", "に", "行き", "ます"}},
             Case{"３月に１２３個、OK 😀。", {"３", "月", "に", "１２３", "個", "OK"}},
         }) {
        EXPECT_EQ(CJK::words(text), words) << text;
    }
}

TEST(CJK, TokensJoinBackToTheText) {
    using Tokens = std::vector<std::string>;
    struct Case {
        std::string text;
        Tokens tokens;
    };
    // What lies between words stays together in one token: the comma with its space, or the space
    // with the emoji after it.
    for (const auto& [text, tokens] : {
             Case{"  東京に行きます。", {"  ", "東京", "に", "行き", "ます", "。"}},
             Case{"Hello, world 😀", {"Hello", ", ", "world", " 😀"}},
             Case{"Да, я иду.", {"Да", ", ", "я", " ", "иду", "."}},
             Case{"私は学生です", {"私", "は", "学生", "です"}},
             Case{"", {}},
         }) {
        EXPECT_EQ(CJK::tokens(text), tokens) << text;
        std::string joined;
        for (const auto& token : CJK::tokens(text)) joined += token;
        EXPECT_EQ(joined, text);
    }
}

TEST(CJK, WordSpansGiveBytesAndUtf16UnitsOfTheBreakersWords) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
        std::vector<std::size_t> utf16Begins;
    };
    for (const auto& [text, words, utf16Begins] : {
             // The emoji is one code point of four bytes and two UTF-16 units.
             Case{"a😀 日本語", {"a", "日本語"}, {0, 4}},
             // Kana: Japanese rules, so the particle stands alone; the emoji before them is no word piece.
             Case{"😀東京に行きます", {"東京", "に", "行き", "ます"}, {2, 4, 5, 7}},
             Case{"", {}, {}},
         }) {
        std::vector<std::string> foundWords;
        std::vector<std::size_t> foundBegins;
        for (const CJK::WordSpan& span : CJK::wordSpans(text)) {
            foundWords.push_back(text.substr(span.begin, span.end - span.begin));
            // In "a😀 日本語" the letter takes unit 0, the emoji units 1 and 2 and the space unit 3,
            // so the second word begins at unit 4, though at byte 6.
            foundBegins.push_back(span.utf16Begin);
            // Both pairs of positions must cut the same word from the text, one counted in bytes
            // and the other in UTF-16 units.
            EXPECT_EQ(text::utf16Substring(text, span.utf16Begin, span.utf16End - span.utf16Begin), foundWords.back());
        }
        EXPECT_EQ(foundWords, words) << text;
        EXPECT_EQ(foundBegins, utf16Begins) << text;
    }
}

}  // namespace
}  // namespace tolvex
