#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Interpreter/InterpreterTranscript.hpp"
#include "Settings/SettingsNumbers.hpp"

namespace tolvex {

class SettingsStore;

// The teleprompter's arithmetic, free of widgets: which display line is in focus, how the rows around it look and
// where they stand in the lines area. Sizes are in device-independent pixels, the points of the panel.
namespace TeleprompterFocus {

using Lines = std::vector<std::vector<InterpretedSentence>>;

inline constexpr double defaultFontSize = SettingsKeys::teleprompterFontSize.otherwise;
inline constexpr double minFontSize = SettingsKeys::teleprompterFontSize.lower;
inline constexpr double maxFontSize = SettingsKeys::teleprompterFontSize.upper;
inline constexpr double defaultOpacity = SettingsKeys::teleprompterOpacity.otherwise;
// What stays free under a focus line taller than the lower half of the area.
inline constexpr double bottomGap = 18;
inline constexpr int rowsBefore = 40;
inline constexpr int rowsAfter = 2;

// The line to show: with the voice followed (`voice` and `behind`), the first line holding the sentence spoken now,
// else the one last begun; otherwise, or when no line holds it, the last finished line; none without one.
std::optional<int> focusLine(const Lines& lines, bool voice, bool behind, std::optional<std::int64_t> speaking,
                             std::optional<std::int64_t> spokenLast);
// The last finished line, counted from the bottom; an empty line counts as finished.
std::optional<int> lastDone(const Lines& lines);

// The text size: "teleprompterFontSize" held within 16 to 56, 28 without a usable number.
double fontSize(const SettingsStore& settings);
// The ground's opacity: "teleprompterOpacity" held within 0 to 1, 0.85 without a usable number.
double opacity(const SettingsStore& settings);

// The rows' opacity d lines above the focus: 0.62, 0.46, 0.35, then 0.27.
double fade(int distance);
// The opacity of row `index`: 1 in focus, faded above it, 0.32 right under it, 0.2 further; without a focus line 0
// at 0.32 and the others at 0.2.
double rowOpacity(int index, std::optional<int> focus);

// The lines shown, [first, end): at most 40 before the focus and 2 after it; without a focus, the first two.
struct RowRange {
    int first = 0;
    int end = 0;
    bool operator==(const RowRange&) const = default;
};
RowRange rows(int count, std::optional<int> focus);

// The gap between rows: 0.45 of the text size, rounded half away from zero.
int rowSpacing(double fontSize);
// The space between the lines of one row.
double lineSpacing(double fontSize);
// The waiting text's size.
double waitingSize(double fontSize);

// The text's shadows in the skin's ground colour: a wide one (blur 3) below an opacity of 0.95, a tight one (blur 1)
// below 0.4 of a stored opacity; each at 1 - opacity.
struct Shadows {
    std::optional<double> wide;
    std::optional<double> tight;
    bool operator==(const Shadows&) const = default;
};
Shadows shadows(std::optional<double> stored);
// The border's opacity.
double borderOpacity(double opacity);

// The tops of rows of these heights in an area `area` high: the focus row (`focusAt`, an index into `heights`)
// starts at the middle, lifted so that it ends 18 above the bottom when it is taller than the lower half; the rows
// before stack upwards and those after downwards, `spacing` apart. Without a focus row the first row starts at the
// middle. Rows outside the area are cut off by it.
std::vector<double> rowTops(const std::vector<double>& heights, std::optional<int> focusAt, double spacing,
                            double area);

// The seconds a line is held at least: its words read at three a second, a second at least.
double dwell(const std::vector<InterpretedSentence>& line);
// The translations of a line.
std::vector<std::string> translations(const std::vector<InterpretedSentence>& line);

}  // namespace TeleprompterFocus

}  // namespace tolvex
