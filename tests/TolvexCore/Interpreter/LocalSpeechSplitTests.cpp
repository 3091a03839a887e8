/*
 * Checks splitLocalSpeech, which cuts a growing text into segments that can be spoken now and a
 * rest that waits for more text. Each test is a table of SplitCase rows, and expectSplits passes
 * every row's inputs to the function and compares the whole returned LocalSplit with the expected
 * one. The first test covers sentence ends, the second the tail left behind a sentence end, and
 * the third texts that hold no sentence end. PrintTo makes a failed comparison readable.
 */
#include <gtest/gtest.h>

#include <string>

#include "Interpreter/LocalSpeechSplit.hpp"
#include "support/RepeatedText.hpp"

namespace tolvex {

namespace Interpreter {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of LocalSplit. In the unnamed namespace below it would not be found, and failures would fall
// back to a generic printout.
void PrintTo(const LocalSplit& split, std::ostream* out) {
    // The brackets make stray blanks at either end of a text visible. A split of "It rains. and
    // then" prints as [It rains.|closes] rest [and then].
    for (const LocalSegment& segment : split.segments) {
        *out << "[" << segment.text << (segment.closesSentence ? "|closes] " : "|early] ");
    }
    *out << "rest [" << split.rest << "]";
}

}  // namespace Interpreter

namespace {

using test::repeated;

using Interpreter::LocalSegment;
using Interpreter::LocalSplit;
using Segments = std::vector<LocalSegment>;

// The rows fill these fields by position and expectSplits unpacks them in the same order, so a
// reordering must change all three places. The two flags would swap without a compile error.
struct SplitCase {
    std::string text;
    // Decides whether the first sentence end gets a segment of its own. "It rains. We stay home.
    // and then" gives two closing segments when true, but one holding both sentences when false.
    bool hasOpenSentence;
    // Matters only for text without a sentence end, where reaching 3.2 lowers the length a whole
    // text needs; 3.19 does not.
    double waitSeconds;
    // When true, text without an end mark is handed out as a closing segment and nothing is left
    // to wait. Blank text still gives no segment.
    bool finish;
    // Segments and rest are expected without surrounding blanks, so "It rains! " leaves an empty
    // rest.
    LocalSplit expected;
};

void expectSplits(std::initializer_list<SplitCase> cases) {
    for (const auto& [text, hasOpenSentence, waitSeconds, finish, expected] : cases) {
        // All rows share this one assertion, so the streamed inputs are what identifies the
        // failing row. EXPECT rather than ASSERT lets the rows after it run too.
        EXPECT_EQ(Interpreter::splitLocalSpeech(text, hasOpenSentence, waitSeconds, finish), expected)
            << text << " open " << hasOpenSentence << " wait " << waitSeconds << " finish " << finish;
    }
}

TEST(LocalSpeechSplit, SentenceEndsCloseSegmentsAndTheTailWaits) {
    expectSplits({
        SplitCase{"", false, 0, false, {{}, ""}},
        SplitCase{" \n\u3000", true, 9, true, {{}, ""}},
        SplitCase{" one two three ", false, 0, true, {Segments{{"one two three", true}}, ""}},
        SplitCase{"It rains. We stay home. and then",
                  false,
                  0,
                  false,
                  {Segments{{"It rains. We stay home.", true}}, "and then"}},
        SplitCase{"It rains. We stay home. and then",
                  true,
                  0,
                  false,
                  {Segments{{"It rains.", true}, {"We stay home.", true}}, "and then"}},
        SplitCase{"It rains. and then", true, 0, false, {Segments{{"It rains.", true}}, "and then"}},
        SplitCase{"It rains! ", false, 0, false, {Segments{{"It rains!", true}}, ""}},
        SplitCase{
            "我们走了。然后回家。还有", true, 0, false, {Segments{{"我们走了。", true}, {"然后回家。", true}}, "还有"}},
        // A cut right after "。" that a combining mark follows moves past the mark.
        SplitCase{"我们走了。\u0301然后", false, 0, false, {Segments{{"我们走了。\u0301", true}}, "然后"}},
    });
}

// The second row is one letter shorter up to the comma, 27 characters, and so keeps its whole
// tail. The tail of the third row would go out whole after 3.2 seconds if it stood alone, as the
// next test shows, yet here it stays even at 5.
TEST(LocalSpeechSplit, ATailCutsAnEarlyClauseAtOnceButNeverWaits) {
    expectSplits({
        // 28 characters and six words up to the comma.
        SplitCase{"Done. one two three four five six, seven eight",
                  false,
                  0,
                  false,
                  {Segments{{"Done.", true}, {"one two three four five six,", false}}, "seven eight"}},
        SplitCase{"Done. one two three four five si, seven eight",
                  false,
                  0,
                  false,
                  {Segments{{"Done.", true}}, "one two three four five si, seven eight"}},
        // The tail is judged without the wait.
        SplitCase{"Done. alpha beta gamma delta epsilon",
                  false,
                  5,
                  false,
                  {Segments{{"Done.", true}}, "alpha beta gamma delta epsilon"}},
    });
}

// Length and word count must both be reached. At once, 52 characters in ten words go, while 57
// characters in only five words wait. After 3.2 seconds, 24 characters in four words go, but 23 in
// four or 24 in three do not.
TEST(LocalSpeechSplit, WithoutSentenceEndsAClauseOrALongEnoughTextGoesEarly) {
    // Fifteen lies between the two CJK limits for whole texts, 10 after the wait and 22 at once,
    // so the same string must stay at 0 seconds and go at 3.2.
    const std::string cjk15 = repeated("字", 15);
    expectSplits({
        // The last qualifying boundary wins, its mark staying with the head.
        SplitCase{"one two three four five six seven, eight nine ten eleven twelve, thirteen",
                  false,
                  0,
                  false,
                  {Segments{{"one two three four five six seven, eight nine ten eleven twelve,", false}}, "thirteen"}},
        SplitCase{"one two three four five six seven eight - nine",
                  false,
                  0,
                  false,
                  {Segments{{"one two three four five six seven eight -", false}}, "nine"}},
        // 20 characters (30 bytes) up to the comma are too few.
        SplitCase{"été été été été été, encore", false, 0, false, {{}, "été été été été été, encore"}},
        // Whole texts: 52 characters and six words at once, 24 and four after the wait.
        SplitCase{"alpha beta gamma delta epsilon zeta eta theta iota k",
                  false,
                  0,
                  false,
                  {Segments{{"alpha beta gamma delta epsilon zeta eta theta iota k", false}}, ""}},
        SplitCase{"alpha beta gamma delta epsilon zeta eta theta iota",
                  false,
                  0,
                  false,
                  {{}, "alpha beta gamma delta epsilon zeta eta theta iota"}},
        SplitCase{"alpha beta gammadelta epsilonzeta etathetaiotakappalambda",
                  false,
                  0,
                  false,
                  {{}, "alpha beta gammadelta epsilonzeta etathetaiotakappalambda"}},
        SplitCase{"alpha beta gamma delta epsilon", false, 1, false, {{}, "alpha beta gamma delta epsilon"}},
        SplitCase{"alpha beta gamma delta epsilon",
                  false,
                  3.2,
                  false,
                  {Segments{{"alpha beta gamma delta epsilon", false}}, ""}},
        SplitCase{"abc defg hijkl mnopqrstu", false, 3.2, false, {Segments{{"abc defg hijkl mnopqrstu", false}}, ""}},
        SplitCase{"abc defg hijkl mnopqrstu", false, 3.19, false, {{}, "abc defg hijkl mnopqrstu"}},
        SplitCase{"abc defg hijkl mnopqrst", false, 3.2, false, {{}, "abc defg hijkl mnopqrst"}},
        SplitCase{"abc defg hijklmnopqrstuv", false, 3.2, false, {{}, "abc defg hijklmnopqrstuv"}},
        // CJK: 22 non-space scalars at once, 10 after the wait; a clause of 12 at a boundary.
        SplitCase{cjk15, false, 0, false, {{}, cjk15}},
        SplitCase{cjk15, false, 3.2, false, {Segments{{cjk15, false}}, ""}},
        SplitCase{repeated("字", 25), false, 0, false, {Segments{{repeated("字", 25), false}}, ""}},
        SplitCase{repeated("字", 22), false, 0, false, {Segments{{repeated("字", 22), false}}, ""}},
        SplitCase{repeated("字", 21), false, 0, false, {{}, repeated("字", 21)}},
        SplitCase{repeated("字", 10), false, 3.2, false, {Segments{{repeated("字", 10), false}}, ""}},
        SplitCase{repeated("字", 9), false, 3.2, false, {{}, repeated("字", 9)}},
        SplitCase{repeated("字 ", 15), false, 0, false, {{}, repeated("字 ", 14) + "字"}},  // spaces do not count
        // The clause mark counts as a non-space scalar of the head.
        SplitCase{
            repeated("字", 11) + "，吃饭", false, 0, false, {Segments{{repeated("字", 11) + "，", false}}, "吃饭"}},
        SplitCase{repeated("字", 10) + "，吃饭", false, 0, false, {{}, repeated("字", 10) + "，吃饭"}},
        SplitCase{
            repeated("字", 10) + "，吃饭", false, 3.2, false, {Segments{{repeated("字", 10) + "，吃饭", false}}, ""}},
        // The cut after a clause mark moves past a combining mark on it.
        SplitCase{repeated("字", 12) + "，\u0301吃饭",
                  false,
                  0,
                  false,
                  {Segments{{repeated("字", 12) + "，\u0301", false}}, "吃饭"}},
    });
}

}  // namespace
}  // namespace tolvex
