/*
 * Checks how a long text is cut into parts that fit a size limit, and how the answers for those
 * parts are joined again. Each part carries its text and the spacing that followed it in the
 * source, and join uses these separators to lay out the answers, so it needs the same parts, in
 * the same order, that the answers were made from. Sizes are counted in UTF-16 units, while the
 * strings themselves are UTF-8. Several tests join the untouched part texts to show that cutting
 * loses nothing but the blank ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LanguageModels/SmartChunker.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {
namespace {

using Part = SmartChunker::Part;
using Parts = std::vector<Part>;

std::vector<std::string> textsOf(const Parts& parts) {
    std::vector<std::string> texts;
    for (const auto& part : parts) texts.push_back(part.text);
    return texts;
}

std::string repeatedText(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Two arguments are tokens and characters per token: 4000 * 2.5 = 10000. A token count of zero or
// less is replaced by 1200, hence 1200 * 2.5 = 3000. Fractions are dropped: 3 * 0.5 = 1.5 gives 1.
TEST(SmartChunker, SizeComesFromTokensTimesCharactersPerToken) {
    EXPECT_EQ(SmartChunker(4000, 2.5).maxChars, 10000);
    EXPECT_EQ(SmartChunker(0, 2.5).maxChars, 3000);
    EXPECT_EQ(SmartChunker(-3, 1.0).maxChars, 1200);
    EXPECT_EQ(SmartChunker(3, 0.5).maxChars, 1);
}

// A single argument is the limit itself. The second text is 13 units long with its blank ends, but
// only the 10 inside them count and are kept.
TEST(SmartChunker, BlankTextHasNoPartsAndAFittingTextOne) {
    EXPECT_TRUE(SmartChunker(10).parts(" \n\t ").empty());
    EXPECT_EQ(SmartChunker(10).parts("  0123456789\n"), (Parts{{"0123456789", ""}}));
}

TEST(SmartChunker, CutsAtSentenceEndsKeepingTheSpacingAsSeparators) {
    // "A. B." would be 5 units, one over the limit, so each sentence stands alone.
    EXPECT_EQ(SmartChunker(4).parts("A. B. C."), (Parts{{"A.", " "}, {"B.", " "}, {"C.", ""}}));
    // The full stop after the number of a list item ends no sentence.
    EXPECT_EQ(SmartChunker(20).parts("Step 1. Mix well. Serve."), (Parts{{"Step 1. Mix well.", " "}, {"Serve.", ""}}));
    // Nor does a blank line after a paragraph that ends with a digit: the first sentence runs on and is cut hard.
    EXPECT_EQ(textsOf(SmartChunker(20).parts("Total 42\n\nMore text. End.")),
              (std::vector<std::string>{"Total 42\n\nMore", "text. End."}));
}

TEST(SmartChunker, ParagraphsKeepTheirBlankLinesAndJoinWithAtMostTwo) {
    const auto parts = SmartChunker(20).parts("First paragraph.\n\n\nSecond paragraph.");
    EXPECT_EQ(parts, (Parts{{"First paragraph.", "\n\n\n"}, {"Second paragraph.", ""}}));
    // The separator keeps all three line breaks of the source, and join is what reduces them to
    // two.
    EXPECT_EQ(SmartChunker::join({"Erster Absatz.", "Zweiter Absatz."}, parts), "Erster Absatz.\n\nZweiter Absatz.");
}

TEST(SmartChunker, LongSentenceIsCutAfterTheLastSpaceOfEachWindow) {
    // A window of 3750 units holds exactly 750 words of 5 units. Each cut falls after a space,
    // which becomes the separator, so the parts have 3749, 3749 and 2499 units.
    const auto text = repeatedText("word ", 2000);  // 10,000 units, no sentence end
    const auto parts = SmartChunker(3750).parts(text);
    ASSERT_EQ(parts.size(), 3u);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_LE(text::utf16Length(parts[i].text), 3750u);
        EXPECT_EQ(parts[i].separator, i + 1 < parts.size() ? " " : "");
    }
    // The last part has no separator, so the final space of the source is the one thing lost.
    EXPECT_EQ(SmartChunker::join(textsOf(parts), parts), text.substr(0, text.size() - 1));
}

TEST(SmartChunker, TextWithoutBreaksIsCutExactlyButNeverInsideACharacter) {
    const auto plain = std::string(10000, 'x');
    const auto parts = SmartChunker(3750).parts(plain);
    // 10000 = 3750 + 3750 + 2500, with empty separators because nothing stood between the parts.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], (Part{std::string(3750, 'x'), ""}));
    EXPECT_EQ(parts[2].text.size(), 2500u);
    EXPECT_EQ(SmartChunker::join(textsOf(parts), parts), plain);

    // Position 3750 falls between the two halves of a surrogate pair: the cut moves back to its start.
    const auto emoji = "a" + repeatedText("😀", 3000);
    const auto cut = SmartChunker(3750).parts(emoji);
    EXPECT_EQ(text::utf16Length(cut[0].text), 3749u);
    EXPECT_EQ(SmartChunker::join(textsOf(cut), cut), emoji);

    // A combining mark stays with its letter.
    const auto accents = repeatedText("e\u0301", 10);  // 20 units
    // A cut at 5 units would leave the third "e" without its accent, so it moves back to 4 units,
    // two whole pairs.
    const auto marked = SmartChunker(5).parts(accents);
    EXPECT_EQ(marked[0].text, repeatedText("e\u0301", 2));
}

TEST(SmartChunker, WhiteSpaceOnlyPiecesGoIntoTheSeparator) {
    // A window of 5 units inside the gap holds nothing but spaces. It must not become a part of
    // its own, so all ten spaces go to the part before it.
    EXPECT_EQ(SmartChunker(5).parts("aaaa          bbbb"), (Parts{{"aaaa", std::string(10, ' ')}, {"bbbb", ""}}));
}

TEST(SmartChunker, CJKSentencesJoinWithoutASpaceBetweenCJKCharacters) {
    const auto parts = SmartChunker(8).parts("これはペンです。あれは本です。");
    EXPECT_EQ(parts, (Parts{{"これはペンです。", ""}, {"あれは本です。", ""}}));
    EXPECT_EQ(SmartChunker::join({"これはペンです。", "あれは本です。"}, parts), "これはペンです。あれは本です。");
    // The separator is empty here too, yet a space is added: the source part ends a sentence and
    // the answers are not CJK.
    EXPECT_EQ(SmartChunker::join({"This is a pen.", "That is a book."}, parts), "This is a pen. That is a book.");
}

TEST(SmartChunker, JoinSkipsBlankAnswersAndSpacesAnswersBeyondTheParts) {
    // The separator after "B" is a space, which join drops between CJK characters, while the line
    // break after "A" stays.
    const Parts parts{{"A", "\n"}, {"B", " "}, {"C", ""}};
    EXPECT_EQ(SmartChunker::join({"a", " ", "c"}, parts), "a c");  // c follows part B's separator
    // The fifth answer has no part before it of its own: one space, none between CJK characters.
    EXPECT_EQ(SmartChunker::join({" a ", "b", "c", "d", "e"}, parts), "a\nb cd e");
    EXPECT_EQ(SmartChunker::join({"甲", "乙", "丙", "丁", "戊"}, parts), "甲\n乙丙丁戊");
    EXPECT_EQ(SmartChunker::join({}, parts), "");
    // Cut inside a sentence: glued back without a space.
    EXPECT_EQ(SmartChunker::join({"ab", "cd"}, Parts{{"ab", ""}, {"cd", ""}}), "abcd");
}

TEST(SmartChunker, SplitGivesThePartsTexts) {
    using Texts = std::vector<std::string>;
    struct Case {
        int maxChars;
        std::string text;
        Texts texts;
    };
    // "Привет!" is 7 units but 13 bytes, so it fits a limit of 10 only because bytes are not what
    // is counted. Three emoji take 6 units: the cut at 5 moves back to 4, leaving two and one.
    for (const auto& [maxChars, text, texts] : {
             Case{10, "  \n ", {}},
             Case{10, " Привет! ", {"Привет!"}},
             Case{4, "A. B. C.", {"A.", "B.", "C."}},
             Case{20, "Step 1. Mix well. Serve.", {"Step 1. Mix well.", "Serve."}},
             Case{6, "東京です。大阪です。", {"東京です。", "大阪です。"}},
             Case{5, "😀😀😀", {"😀😀", "😀"}},
         }) {
        const SmartChunker chunker(maxChars);
        EXPECT_EQ(chunker.split(text), texts) << text;
        EXPECT_EQ(chunker.split(text), textsOf(chunker.parts(text))) << text;
    }
}

}  // namespace
}  // namespace tolvex
