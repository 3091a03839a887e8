/*
 * Checks how much of a long field is read around the selection, and where the cursor then falls in
 * the text read. Table rows feed textWindow, where an empty result means the field is read whole.
 * The cursorPlace tests then take a window's start and length and check the cursor, counted from
 * the window's start, and the selection, counted from the field's start.
 */
#include <gtest/gtest.h>

#include "TextWindow.hpp"

namespace tolvex::fieldwatch {
namespace {

struct WindowCase {
    const char* what;
    long count;
    // Empty when the field reports no selection.
    std::optional<TextRange> selection;
    std::optional<TextRange> window;
};

class TextWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(TextWindows, ReadLongFieldsAroundTheSelection) {
    const auto& c = GetParam();
    // The generated test names carry only an index, so the description goes into the failure
    // message.
    EXPECT_EQ(textWindow(c.count, c.selection), c.window) << c.what;
}

// The window reaches 8,000 units either side of the selection, clipped to the text: a caret at
// 29,000 of 30,000 gives 21,000 to 30,000, so a length of 9,000. The 12,000 selected units from
// 10,000 end at 22,000, and 8,000 more give the length of 20,000.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWindows,
    testing::Values(
        WindowCase{"20,000 units are read whole", 20'000, TextRange{10'000, 0}, std::nullopt},
        WindowCase{"20,001 units with the caret at 10,000", 20'001, TextRange{10'000, 0}, TextRange{2'000, 16'000}},
        WindowCase{"a caret at 3,000 in 30,000 units", 30'000, TextRange{3'000, 0}, TextRange{0, 11'000}},
        WindowCase{"a caret near the end stops at the end", 30'000, TextRange{29'000, 0}, TextRange{21'000, 9'000}},
        WindowCase{"a selection longer than 8,000 starts at its start", 50'000, TextRange{10'000, 12'000},
                   TextRange{10'000, 20'000}},
        WindowCase{"no selection: whole", 30'000, std::nullopt, std::nullopt},
        WindowCase{"a negative location: whole", 30'000, TextRange{-1, 0}, std::nullopt},
        WindowCase{"a negative length: whole", 30'000, TextRange{5, -1}, std::nullopt},
        WindowCase{"a selection past the end: whole", 30'000, TextRange{29'999, 2}, std::nullopt}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CursorPlace, UsesTheSelectionOnlyWhenItStartsInsideTheTextRead) {
    // A window of 16,000 units from 2,000 with the caret at 10,000.
    auto place = cursorPlace(2'000, 16'000, TextRange{10'000, 0}, false);
    EXPECT_EQ(place.cursor, 8'000);
    EXPECT_EQ(place.selection.length, 0);

    // The cursor is the selection's end: 6 + 5 = 11.
    place = cursorPlace(0, 11, TextRange{6, 5}, false);
    EXPECT_EQ(place.cursor, 11);
    EXPECT_EQ(place.selection.length, 5);

    // A selection running past the text read ends the cursor at the text's end, keeping its length.
    place = cursorPlace(0, 10, TextRange{8, 5}, false);
    EXPECT_EQ(place.cursor, 10);
    EXPECT_EQ(place.selection.length, 5);

    // No selection, one unit before the window, one past its end at 18,000, and a negative length.
    for (auto outside :
         {std::optional<TextRange>{}, std::optional<TextRange>{TextRange{1'999, 0}},
          std::optional<TextRange>{TextRange{18'001, 0}}, std::optional<TextRange>{TextRange{2'500, -1}}}) {
        place = cursorPlace(2'000, 16'000, outside, false);
        EXPECT_EQ(place.cursor, 16'000);
        // An empty selection at the end of the text read: 2,000 + 16,000.
        EXPECT_EQ(place.selection, (TextRange{18'000, 0}));
    }
}

TEST(CursorPlace, TextThatIsTheSelectionIsSelectedWhole) {
    const auto place = cursorPlace(0, 7, TextRange{3, 1}, true);
    EXPECT_EQ(place.selection, (TextRange{0, 7}));
    EXPECT_EQ(place.cursor, 7);
}

}  // namespace
}  // namespace tolvex::fieldwatch
