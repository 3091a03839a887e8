/*
 * Checks the text rules that turn recognised speech into transcript lines, mostly as tables of
 * inputs with the result expected for each. Some of the functions measure or compare texts, one
 * cuts finished sentences off the front of a growing text, and the last few group sentences into
 * lines and join their pieces. They take plain values and return plain values, so no test depends
 * on another or on any order. The rules do lean on each other: the groups expected of lines follow
 * the answers expected of continuesPrevious, and lineText drops the same inner full stops as
 * linePieces.
 */
#include <gtest/gtest.h>

#include "Interpreter/TranscriptLines.hpp"
#include "support/RepeatedText.hpp"

namespace tolvex {
namespace {

using test::repeated;

// "w<first> … w<last>", with `mark` right after word number `marked`.
std::string numberedWords(std::size_t first, std::size_t last, std::size_t marked = 0, std::string_view mark = "") {
    // Callers number their words from 1, so the default `marked` of 0 matches no word and the text
    // stays without a mark. For example, numberedWords(1, 3, 2, ",") gives "w1 w2, w3".
    std::string text;
    for (std::size_t i = first; i <= last; ++i) {
        if (i > first) text += ' ';
        text += "w" + std::to_string(i);
        if (i == marked) text += mark;
    }
    return text;
}

// Without CJK text only white space separates words, so a dash standing free counts as one ("a —
// b" gives 3) while "stop-now" stays a single word. The no-break space and the em space separate
// like an ordinary one.
TEST(TranscriptLines, WordCountSplitsAtWhiteSpaceOrByCJKWords) {
    struct Case {
        std::string text;
        std::size_t words;
    };
    // Every row has to name Case, because the loop deduces the list's element type from the rows
    // themselves.
    for (const auto& [text, words] : {
             Case{"a — b", 3}, Case{"", 0}, Case{" \t\n\u3000", 0}, Case{"one\u00A0two\nthree\u2003four", 4},
             Case{"don't stop-now", 2},
             Case{"我们今天去学校", 4},  // 我们 / 今天 / 去 / 学校: not one word per character
             Case{"東京 is big", 3},     // any CJK scalar sends the whole text to the word breaker
         }) {
        EXPECT_EQ(Interpreter::wordCount(text), words) << text;
    }
}

// The result is the number of shared words divided by the size of the smaller word set. "a b c"
// and "a x" share one word and the smaller set has two, which gives 0.5; "a a a b" shrinks to {a,
// b} and gives 0.5 against {a, c}. A text without words, empty or only dots, gives 0.0 instead of
// a division by zero.
TEST(TranscriptLines, SentenceOverlapSharesLowerCasedWordsOverTheSmallerSet) {
    struct Case {
        std::string a;
        std::string b;
        double overlap;
    };
    for (const auto& [a, b, overlap] : {
             Case{"The cat sat", "the CAT", 1.0}, Case{"a b c d", "a b x y", 0.5}, Case{"a b c", "a x", 0.5},
             Case{"a b c", "a", 1.0}, Case{"Hello there", "", 0.0}, Case{"", "", 0.0}, Case{"...", "... !", 0.0},
             Case{"ÉTÉ chaud", "été froid", 0.5}, Case{"a a a b", "a c", 0.5},  // sets: repeated words count once
         }) {
        EXPECT_DOUBLE_EQ(Interpreter::sentenceOverlap(a, b), overlap) << a << " / " << b;
        // Dividing by the smaller set makes the measure symmetric, so each row must hold in both
        // directions.
        EXPECT_DOUBLE_EQ(Interpreter::sentenceOverlap(b, a), overlap) << b << " / " << a;
    }
}

// Case, punctuation and spaces are ignored, but order and accents count: "room 12" differs from
// "room 21" and "cafe" from "café". Two texts without letters or numbers are equal, as "..." and
// "" show. Accents are compared by canonical equivalence, so the way a letter is encoded makes no
// difference.
TEST(TranscriptLines, SameWordsComparesLettersAndNumbersOnly) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    for (const auto& [a, b, same] : {
             Case{"Hello, world!", "hello world", true},
             Case{"hello world", "hello word", false},
             Case{"caf\u00E9 2", "CAFE\u0301 2!", true},  // precomposed and combining accent
             Case{"\u212B", "\u00E5", true},              // the ångström sign is canonically "å"
             Case{"cafe", "café", false},
             Case{"room 12", "room 21", false},
             Case{"...", "", true},
             Case{"我们 去", "我们去。", true},
         }) {
        EXPECT_EQ(Interpreter::sameWords(a, b), same) << a << " / " << b;
    }
}

// The word limit is strict: "so we went there then" has five words and gives false although it has
// no mark at all. Marks of other scripts count too, here the Arabic question mark and comma and
// the Devanagari danda.
TEST(TranscriptLines, LacksAllMarksOnlyWithoutPunctuationCapitalsAndWithMoreThanFiveWords) {
    struct Case {
        std::string text;
        bool lacks;
    };
    for (const auto& [text, lacks] : {
             Case{"so we went there and then we left", true},
             Case{"  so we went there and then we left \n", true},
             Case{"So we went there and then we left", false},
             Case{"so we went there, and then we left", false},
             Case{"so we went there then", false},
             Case{"so we went there and then we left\u061F", false},
             Case{"so we went there and then we left\u0964", false},
             Case{"so we went there and then we left\u060C", false},
             Case{"so we went there and then we left…", false},
             Case{"so we went there and then we left .\u0301", true},  // a mark with an accent is no mark
             Case{"42 is what we said and then we left", true},        // a digit is not a capital
             Case{"\u00C9t\u00E9 we went there and then we left", false},
             Case{"", false},
             Case{"   ", false},
         }) {
        EXPECT_EQ(Interpreter::lacksAllMarks(text), lacks) << text;
    }
}

// The text is trimmed first, and it needs letters as well as a closing sentence mark: "42!" and
// "..." give nothing, and neither does a text whose only mark is an inner comma.
TEST(TranscriptLines, MarkedExampleKeepsAWellPunctuatedTextEndingInASentenceMark) {
    struct Case {
        std::string text;
        std::optional<std::string> example;
    };
    // The lengths are chosen around the limit of 200. 150 + 1 + 148 + 1 makes 300 characters, so
    // the last 200 start with 50 letters of the cut "a" word, which go together with the space
    // after them.
    const std::string as = repeated("a", 150);
    const std::string bs = repeated("b", 148);
    for (const auto& [text, example] : {
             Case{" hello there. ", "hello there."},
             Case{"Hello there", std::nullopt},
             Case{"Hello there, friend", std::nullopt},
             Case{"...", std::nullopt},
             Case{"", std::nullopt},
             Case{"42!", std::nullopt},
             Case{"Wie geht's\u061F", "Wie geht's\u061F"},
             Case{"はい。", "はい。"},
             // Over 200 characters: the last 200 without the cut-off word at their front.
             Case{as + " " + bs + ".", bs + "."},
             Case{repeated("a", 100) + " " + repeated("b", 198) + ".", repeated("b", 198) + "."},
             Case{repeated("a", 100) + "\n" + repeated("b", 198) + ".", "\n" + repeated("b", 198) + "."},
             Case{repeated("a", 299) + ".", ""},
             // Characters are user-perceived: 198 decomposed "é" count 198, not 396.
             Case{"Head " + repeated("e\u0301", 198) + ".", repeated("e\u0301", 198) + "."},
             Case{"Head " + repeated("e\u0301", 150) + ".", "Head " + repeated("e\u0301", 150) + "."},
         }) {
        // An empty string and nullopt are different results here: a marked text that is one
        // overlong word gives "", while an unmarked text gives nullopt.
        EXPECT_EQ(Interpreter::markedExample(text), example) << text;
    }
}

// `ready` holds what can go on now and `rest` what still waits for more speech. A rest of more
// than 20 words is split after its last usable comma or dash. In the row ending ", w25" the last
// comma would leave a tail of one word, so the cut falls back to the comma after w6; in the row
// starting "w1 w2 w3," the head is one word short, so everything waits.
TEST(TranscriptLines, CompleteSentencesCutAfterTheLastSentenceEnd) {
    struct Case {
        std::string text;
        Interpreter::ReadySpeech expected;
    };
    // The comma after w5 gives a head of five words and a tail of twenty, both long enough for a
    // cut.
    const std::string twentyFive = numberedWords(1, 25, 5, ",");
    for (const auto& [text, expected] : {
             Case{"One. Two. three four", {"One. Two.", "three four"}},
             Case{"  no sentence end yet ", {"", "no sentence end yet"}},
             Case{"Done! ", {"Done!", ""}},
             Case{"", {"", ""}},
             Case{"我们走了。然后", {"我们走了。", "然后"}},
             // A run-on rest moves up to its comma into ready, the comma staying with the head.
             Case{"One. " + twentyFive, {"One. " + numberedWords(1, 5, 5, ","), numberedWords(6, 25)}},
             Case{twentyFive, {numberedWords(1, 5, 5, ","), numberedWords(6, 25)}},
             // The last boundary is taken unless its tail has fewer than two words; a head needs four.
             Case{numberedWords(1, 24, 6, ",") + ", w25",
                  {numberedWords(1, 6, 6, ","), numberedWords(7, 24) + ", w25"}},
             Case{numberedWords(1, 5, 5, ",") + " " + numberedWords(6, 20, 20, ",") + " " + numberedWords(21, 25),
                  {numberedWords(1, 5, 5, ",") + " " + numberedWords(6, 20, 20, ","), numberedWords(21, 25)}},
             Case{"w1 w2 w3, " + numberedWords(4, 25), {"", "w1 w2 w3, " + numberedWords(4, 25)}},
             Case{numberedWords(1, 22) + " - w23 w24", {numberedWords(1, 22) + " -", "w23 w24"}},
             // 20 words do not run on; 25 without a boundary wait; more than 40 go on whole.
             Case{numberedWords(1, 20, 5, ","), {"", numberedWords(1, 20, 5, ",")}},
             Case{numberedWords(1, 25), {"", numberedWords(1, 25)}},
             Case{"One. " + numberedWords(1, 45), {"One. " + numberedWords(1, 45), ""}},
             Case{numberedWords(1, 40), {"", numberedWords(1, 40)}},
             Case{numberedWords(1, 41), {numberedWords(1, 41), ""}},
         }) {
        const Interpreter::ReadySpeech speech = Interpreter::completeSentences(text);
        EXPECT_EQ(speech.ready, expected.ready) << text;
        EXPECT_EQ(speech.rest, expected.rest) << text;
    }
}

// A `joins` of true settles the matter whatever the text, but false does not forbid joining: "and
// so" still continues by its lower-case start. Names such as "iPad" and "eBay" start small yet
// have a capital inside their first word, so they do not continue.
TEST(TranscriptLines, ContinuesPreviousWhenJoinedOrStartingInLowerCase) {
    struct Case {
        const char* source;
        std::optional<bool> joins;
        bool continues;
    };
    for (const auto& [source, joins, continues] :
         {Case{"Hello", true, true}, Case{"and so", std::nullopt, true}, Case{"and so", false, true},
          Case{"  and then we left", std::nullopt, true}, Case{"And so", std::nullopt, false},
          Case{"42 more", std::nullopt, false}, Case{"iPad", std::nullopt, false},
          Case{"iPhone sales", std::nullopt, false}, Case{"eBay", std::nullopt, false},
          Case{"über alles", std::nullopt, true}, Case{"日本語", std::nullopt, false},  // a letter without case
          Case{", then", std::nullopt, false}, Case{"", std::nullopt, false}, Case{"\u3000 ", std::nullopt, false}}) {
        EXPECT_EQ(Interpreter::continuesPrevious(source, joins), continues) << source;
    }
}

// A sentence that continues joins the group before it; one that does not opens a new group.
TEST(TranscriptLines, LinesGroupContinuingSentencesInOrder) {
    const auto sentence = [](std::int64_t id, std::string source, std::optional<bool> joins = std::nullopt) {
        return InterpretedSentence{id, std::move(source), "", 0, true, joins};
    };
    using Sentences = std::vector<InterpretedSentence>;
    using Groups = std::vector<Sentences>;
    const InterpretedSentence went = sentence(1, "We went.");
    const InterpretedSentence left = sentence(2, "and then left.");
    const InterpretedSentence next = sentence(3, "Next day.");
    const InterpretedSentence joined = sentence(4, "Home.", true);
    const InterpretedSentence notJoined = sentence(5, "and more", false);
    EXPECT_EQ(Interpreter::lines({went, left, next}), (Groups{{went, left}, {next}}));
    // `joined` opens a group when it comes first and joins one when it comes later, since at the
    // front there is nothing to continue. `notJoined` is still grouped, because its text starts in
    // lower case.
    EXPECT_EQ(Interpreter::lines({joined, left, next, joined, notJoined}),
              (Groups{{joined, left}, {next, joined, notJoined}}));
    EXPECT_EQ(Interpreter::lines({left}), (Groups{{left}}));
    // No sentences give no groups, not one empty group.
    EXPECT_EQ(Interpreter::lines({}), Groups{});
}

// The stop goes unless the next piece starts with a capital. That is wider than continuesPrevious:
// "然后" has no case and "" has no letters, yet the stop before each is dropped. An ellipsis stays
// whole in either spelling, and the last piece keeps its stop because nothing follows it.
TEST(TranscriptLines, PiecesDropAFullStopBeforeAContinuation) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(Interpreter::linePieces({" We went. ", "and then left."}), (Pieces{"We went", "and then left."}));
    EXPECT_EQ(Interpreter::linePieces({"We went.", "Then left."}), (Pieces{"We went.", "Then left."}));
    EXPECT_EQ(Interpreter::linePieces({"Wait...", "then"}), (Pieces{"Wait...", "then"}));
    EXPECT_EQ(Interpreter::linePieces({"Wait…", "then"}), (Pieces{"Wait…", "then"}));
    EXPECT_EQ(Interpreter::linePieces({"我们走了。", "然后"}), (Pieces{"我们走了", "然后"}));
    EXPECT_EQ(Interpreter::linePieces({"End.", ""}), (Pieces{"End", ""}));
    EXPECT_EQ(Interpreter::linePieces({"Last."}), (Pieces{"Last."}));
}

// Pieces are joined with a space, except before a comma and between CJK pieces, and empty pieces
// are skipped. With true, a line without an end mark is closed by the full stop of its script, "."
// or "。"; "Is it?" already has its mark.
TEST(TranscriptLines, LineTextJoinsAndClosesPieces) {
    EXPECT_EQ(Interpreter::lineText({"We went.", "and then left"}, true), "We went and then left.");
    EXPECT_EQ(Interpreter::lineText({"We went.", "and then left"}, false), "We went and then left");
    EXPECT_EQ(Interpreter::lineText({"We went", ", then", "", "left"}, false), "We went, then left");
    EXPECT_EQ(Interpreter::lineText({"私は", "学生"}, true), "私は学生。");
    EXPECT_EQ(Interpreter::lineText({"Is it?"}, true), "Is it?");
    EXPECT_EQ(Interpreter::lineText({"It was 42"}, true), "It was 42.");
    // Blank pieces leave nothing to close, so no lone full stop appears.
    EXPECT_EQ(Interpreter::lineText({"", " "}, true), "");
}

}  // namespace
}  // namespace tolvex
