#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Teleprompter/TeleprompterFocus.hpp"
#include "Teleprompter/TeleprompterPacing.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using TeleprompterFocus::Lines;

// One line per sentence, ids from 1; `done` finished lines first, then `open` unfinished ones.
Lines linesOf(const std::vector<std::string>& texts, int done) {
    Lines lines;
    for (int index = 0; index < int(texts.size()); ++index)
        lines.push_back({{.id = index + 1, .source = "Line", .translation = texts[index], .done = index < done}});
    return lines;
}

Lines plain(int count, int done) { return linesOf(std::vector<std::string>(count, "One two."), done); }

TEST(TeleprompterFocusLine, FollowsTheVoiceOnlyWhileItIsBehind) {
    Lines lines = plain(4, 3);
    lines[1].push_back({.id = 9, .translation = "joined", .done = true});
    struct Case {
        bool voice, behind;
        std::optional<std::int64_t> speaking, spokenLast;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {true, true, 9, std::nullopt, 1},   // the line that holds the spoken sentence
        {true, true, std::nullopt, 1, 0},   // between sentences: the one last begun
        {true, true, 3, 1, 2},              // speaking wins over the last begun
        {true, true, 77, std::nullopt, 2},  // in no line: the last finished one
        {true, false, 1, 1, 2},             // caught up: the last finished one
        {false, true, 1, 1, 2},             // voice off
    };
    for (const Case& c : cases)
        EXPECT_EQ(TeleprompterFocus::focusLine(lines, c.voice, c.behind, c.speaking, c.spokenLast), c.expected)
            << c.voice << c.behind << c.speaking.value_or(-1);
    EXPECT_EQ(TeleprompterFocus::focusLine({}, true, true, 1, 1), std::nullopt);
    EXPECT_EQ(TeleprompterFocus::focusLine(plain(3, 0), false, false, std::nullopt, std::nullopt), std::nullopt);
    // An empty line counts as finished.
    EXPECT_EQ(TeleprompterFocus::focusLine({{}, {{.id = 1, .done = false}}}, false, false, {}, {}), 0);
}

TEST(TeleprompterFocusLook, OpacitiesAndRowsAroundTheFocus) {
    // Focus at line 50 of 60: lines 10 to 52 exist.
    EXPECT_EQ(TeleprompterFocus::rows(60, 50), (TeleprompterFocus::RowRange{10, 53}));
    EXPECT_EQ(TeleprompterFocus::rows(51, 50), (TeleprompterFocus::RowRange{10, 51}));
    EXPECT_EQ(TeleprompterFocus::rows(5, 1), (TeleprompterFocus::RowRange{0, 4}));
    EXPECT_EQ(TeleprompterFocus::rows(5, std::nullopt), (TeleprompterFocus::RowRange{0, 2}));
    EXPECT_EQ(TeleprompterFocus::rows(1, std::nullopt), (TeleprompterFocus::RowRange{0, 1}));
    const std::pair<int, double> opacities[] = {{50, 1},    {49, 0.62}, {48, 0.46}, {47, 0.35},
                                                {46, 0.27}, {10, 0.27}, {51, 0.32}, {52, 0.2}};
    for (const auto& [index, opacity] : opacities)
        EXPECT_DOUBLE_EQ(TeleprompterFocus::rowOpacity(index, 50), opacity) << index;
    EXPECT_DOUBLE_EQ(TeleprompterFocus::rowOpacity(0, std::nullopt), 0.32);
    EXPECT_DOUBLE_EQ(TeleprompterFocus::rowOpacity(1, std::nullopt), 0.2);
}

class TeleprompterSettings : public AppStateFixture {};

TEST_F(TeleprompterSettings, SizeAndOpacityAreClampedAndBadValuesReadAsMissing) {
    auto state = make();
    const std::pair<nlohmann::json, double> sizes[] = {
        {70, 56}, {10, 16}, {30, 30}, {"big", 28}, {nlohmann::json(), 28}};
    for (const auto& [stored, size] : sizes) {
        state->settings().save({{"teleprompterFontSize", stored}});
        EXPECT_DOUBLE_EQ(TeleprompterFocus::fontSize(state->settings().store()), size);
    }
    const std::pair<nlohmann::json, double> opacities[] = {{1.7, 1}, {-0.2, 0}, {0.3, 0.3}, {"x", 0.85}};
    for (const auto& [stored, opacity] : opacities) {
        state->settings().save({{"teleprompterOpacity", stored}});
        EXPECT_DOUBLE_EQ(TeleprompterFocus::opacity(state->settings().store()), opacity);
    }
}

TEST(TeleprompterFocusLook, SpacingShadowsAndBorder) {
    EXPECT_EQ(TeleprompterFocus::rowSpacing(28), 13);
    EXPECT_EQ(TeleprompterFocus::rowSpacing(30), 14);  // 13.5 rounds away from zero
    EXPECT_DOUBLE_EQ(TeleprompterFocus::lineSpacing(50), 11);
    EXPECT_DOUBLE_EQ(TeleprompterFocus::waitingSize(16), 15);
    EXPECT_DOUBLE_EQ(TeleprompterFocus::waitingSize(40), 24);
    using S = TeleprompterFocus::Shadows;
    EXPECT_EQ(TeleprompterFocus::shadows(0.3), (S{0.7, 0.7}));
    EXPECT_EQ(TeleprompterFocus::shadows(0.85), (S{1 - 0.85, std::nullopt}));
    EXPECT_EQ(TeleprompterFocus::shadows(std::nullopt), (S{1 - 0.85, std::nullopt}));
    EXPECT_EQ(TeleprompterFocus::shadows(0.95), (S{}));
    EXPECT_EQ(TeleprompterFocus::shadows(-1), (S{1, 1}));
    EXPECT_DOUBLE_EQ(TeleprompterFocus::borderOpacity(0.3), 0.4);
    EXPECT_DOUBLE_EQ(TeleprompterFocus::borderOpacity(0.85), 0.85);
}

TEST(TeleprompterFocusLook, TheFocusRowStartsAtTheMiddleOrEndsAboveTheBottom) {
    // Area 200 high: the focus row of 40 starts at 100, the others stack 10 apart around it.
    EXPECT_EQ(TeleprompterFocus::rowTops({30, 40, 20}, 1, 10, 200), (std::vector<double>{60, 100, 150}));
    // A focus row of 120 is taller than the lower half: it ends 18 above the bottom.
    const auto tall = TeleprompterFocus::rowTops({30, 120}, 1, 10, 200);
    EXPECT_DOUBLE_EQ(tall[1] + 120, 200 - 18);
    EXPECT_DOUBLE_EQ(tall[0], tall[1] - 40);
    // No focus: the first row starts at the middle, as the waiting text does.
    EXPECT_EQ(TeleprompterFocus::rowTops({30, 30}, std::nullopt, 10, 200), (std::vector<double>{100, 140}));
    EXPECT_TRUE(TeleprompterFocus::rowTops({}, std::nullopt, 10, 200).empty());
}

TEST(TeleprompterFocusLook, DwellCountsWordsAtThreeASecondAndCJKByItsWords) {
    const std::pair<std::string, double> cases[] = {
        {"one two three four five six seven eight nine", 3},
        {"two words", 1},
        {"", 1},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_DOUBLE_EQ(TeleprompterFocus::dwell({{.translation = text}}), seconds) << text;
    // A CJK line is counted by words, not by spaces (it has none).
    const std::vector<InterpretedSentence> chinese{{.translation = "我们今天讨论人工智能的发展和未来的挑战"}};
    EXPECT_GT(TeleprompterFocus::dwell(chinese), 1.0);
}

class TeleprompterPacingSteps : public ::testing::Test {
protected:
    using Voice = TeleprompterPacing::Voice;
    ManualClock clock;
    TeleprompterPacing pacing{clock.now()};
    Voice off{};
};

TEST_F(TeleprompterPacingSteps, TheFirstStepShowsTheLastFinishedLineAtOnce) {
    EXPECT_EQ(pacing.focus(plain(6, 5), off), 4);
    EXPECT_TRUE(pacing.pace(plain(6, 5), off, clock.now()));
    EXPECT_EQ(pacing.shown(), 4);
    EXPECT_FALSE(pacing.pace(plain(6, 5), off, clock.now()));
}

TEST_F(TeleprompterPacingSteps, FinishedLinesAreTakenOneAtATimeEachForItsReadingTime) {
    // Line 5 (two words) in focus, then 6 (nine words) and 7 (two words) finish together.
    std::vector<std::string> texts(8, "two words");
    texts[6] = "one two three four five six seven eight nine";
    pacing.pace(linesOf(texts, 6), off, clock.now());
    ASSERT_EQ(pacing.shown(), 5);
    const Lines lines = linesOf(texts, 8);
    clock.advance(999ms);
    EXPECT_FALSE(pacing.pace(lines, off, clock.now()));
    clock.advance(1ms);
    EXPECT_TRUE(pacing.pace(lines, off, clock.now()));
    EXPECT_EQ(pacing.shown(), 6);
    clock.advance(2999ms);
    pacing.pace(lines, off, clock.now());
    EXPECT_EQ(pacing.shown(), 6) << "a nine-word line holds three seconds";
    clock.advance(1ms);
    pacing.pace(lines, off, clock.now());
    EXPECT_EQ(pacing.shown(), 7);
}

TEST_F(TeleprompterPacingSteps, FourOrMoreBehindJumpsToTwoBeforeTheTarget) {
    pacing.pace(plain(3, 1), off, clock.now());
    ASSERT_EQ(pacing.shown(), 0);
    // Seven lines ahead: jump to two before the last finished line, then line by line.
    const Lines lines = plain(9, 8);
    pacing.pace(lines, off, clock.now());
    EXPECT_EQ(pacing.shown(), 5);
    pacing.pace(lines, off, clock.now());
    EXPECT_EQ(pacing.shown(), 5);
    clock.advance(1s);
    pacing.pace(lines, off, clock.now());
    EXPECT_EQ(pacing.shown(), 6);
    // Three behind is paced, not jumped.
    TeleprompterPacing other{clock.now()};
    other.pace(plain(2, 1), off, clock.now());
    other.pace(plain(4, 4), off, clock.now());
    EXPECT_EQ(other.shown(), 0);
}

TEST_F(TeleprompterPacingSteps, TheVoiceIsFollowedAndLeavingItSnapsToTheTarget) {
    const Lines lines = plain(6, 6);
    pacing.spoke(2);
    const Voice speaking{true, true, 2};
    EXPECT_EQ(pacing.focus(lines, speaking), 1);
    pacing.pace(lines, speaking, clock.now());
    EXPECT_EQ(pacing.shown(), 1);
    // Between sentences it stays on the last spoken one.
    EXPECT_EQ(pacing.focus(lines, {true, true, std::nullopt}), 1);
    // Switched off while behind: straight to the last finished line, no pacing.
    pacing.pace(lines, off, clock.now());
    EXPECT_EQ(pacing.shown(), 5);
}

TEST_F(TeleprompterPacingSteps, AShownLineThatNoLongerExistsIsIgnored) {
    pacing.pace(plain(6, 6), off, clock.now());
    ASSERT_EQ(pacing.shown(), 5);
    const Lines shorter = plain(3, 3);
    EXPECT_EQ(pacing.focus(shorter, off), 2);
    pacing.pace(shorter, off, clock.now());
    EXPECT_EQ(pacing.shown(), 2);
    // Without a target the shown line stays.
    EXPECT_FALSE(pacing.pace(plain(3, 0), off, clock.now()));
    EXPECT_EQ(pacing.shown(), 2);
}

}  // namespace
}  // namespace tolvex::test
