/*
 * Computes, without state or widgets, which line is in focus, which rows are shown and how they
 * look and stand. focusLine() picks an index; rows() turns it into a range, rowOpacity() dims by
 * distance from it, and rowTops() stacks the measured heights around it. An absent focus is an
 * ordinary input with its own result in each of these three. dwell() gives the reading time used
 * to hold a line.
 */
#include "Teleprompter/TeleprompterFocus.hpp"

#include <algorithm>
#include <cmath>

#include "Interpreter/TranscriptLines.hpp"
#include "Settings/SettingsStore.hpp"
#include "Text/CJK.hpp"

namespace tolvex::TeleprompterFocus {

namespace {

bool holds(const std::vector<InterpretedSentence>& line, std::int64_t id) {
    return std::ranges::any_of(line, [id](const InterpretedSentence& sentence) { return sentence.id == id; });
}

bool done(const std::vector<InterpretedSentence>& line) {
    return std::ranges::all_of(line, &InterpretedSentence::done);
}

}  // namespace

std::optional<int> lastDone(const Lines& lines) {
    for (int index = int(lines.size()) - 1; index >= 0; --index)
        if (done(lines[index])) return index;
    return std::nullopt;
}

std::optional<int> focusLine(const Lines& lines, bool voice, bool behind, std::optional<std::int64_t> speaking,
                             std::optional<std::int64_t> spokenLast) {
    if (lines.empty()) return std::nullopt;
    // A sentence being spoken hides the one last begun: if no line holds the spoken id, the search
    // falls to the last finished line and does not try spokenLast.
    const auto key = speaking ? speaking : spokenLast;
    if (voice && behind && key) {
        for (int index = 0; index < int(lines.size()); ++index)
            if (holds(lines[index], *key)) return index;
    }
    return lastDone(lines);
}

double fontSize(const SettingsStore& settings) { return settings.number(SettingsKeys::teleprompterFontSize); }

double opacity(const SettingsStore& settings) { return settings.number(SettingsKeys::teleprompterOpacity); }

double fade(int distance) {
    switch (distance) {
        case 1:
            return 0.62;
        case 2:
            return 0.46;
        case 3:
            return 0.35;
        default:
            return 0.27;
    }
}

double rowOpacity(int index, std::optional<int> focus) {
    if (!focus) return index == 0 ? 0.32 : 0.2;
    if (index == *focus) return 1;
    if (index < *focus) return fade(*focus - index);
    return index == *focus + 1 ? 0.32 : 0.2;
}

// The end is exclusive, hence the + 1: focus 50 of 100 lines gives [10, 53), and focus 2 of 3
// gives [0, 3).
RowRange rows(int count, std::optional<int> focus) {
    if (!focus) return {0, std::min(2, count)};
    return {std::max(0, *focus - rowsBefore), std::min(count, *focus + rowsAfter + 1)};
}

int rowSpacing(double fontSize) { return int(std::lround(0.45 * fontSize)); }

double lineSpacing(double fontSize) { return 0.22 * fontSize; }

double waitingSize(double fontSize) { return std::max(15.0, 0.6 * fontSize); }

// 0.85 gives a wide shadow of 0.15 and no tight one; 0.3 gives both at 0.7; from 0.95 up there is
// none.
Shadows shadows(std::optional<double> stored) {
    const double shown = stored ? std::clamp(*stored, 0.0, 1.0) : defaultOpacity;
    Shadows result;
    if (shown < 0.95) result.wide = 1 - shown;
    if (shown < 0.4) result.tight = 1 - shown;
    return result;
}

double borderOpacity(double opacity) { return std::max(opacity, 0.4); }

std::vector<double> rowTops(const std::vector<double>& heights, std::optional<int> focusAt, double spacing,
                            double area) {
    std::vector<double> tops(heights.size());
    if (heights.empty()) return tops;
    const int anchor = focusAt && *focusAt >= 0 && *focusAt < int(heights.size()) ? *focusAt : 0;
    // In an area 400 high a focus row of 250 is lifted by 250 + 18 - 200 = 68, so it starts at 132
    // and ends at 382; one of 182 or less is not lifted.
    const double lift = focusAt ? std::max(0.0, heights[anchor] + bottomGap - area / 2) : 0;
    tops[anchor] = area / 2 - lift;
    for (int index = anchor - 1; index >= 0; --index) tops[index] = tops[index + 1] - spacing - heights[index];
    for (int index = anchor + 1; index < int(heights.size()); ++index)
        tops[index] = tops[index - 1] + heights[index - 1] + spacing;
    return tops;
}

std::vector<std::string> translations(const std::vector<InterpretedSentence>& line) {
    std::vector<std::string> texts;
    texts.reserve(line.size());
    for (const InterpretedSentence& sentence : line) texts.push_back(sentence.translation);
    return texts;
}

// Twelve words hold a line for 4 s; two words, or none, for the 1 s minimum.
double dwell(const std::vector<InterpretedSentence>& line) {
    const auto words = CJK::words(Interpreter::lineText(translations(line), false));
    return std::max(1.0, double(words.size()) / 3);
}

}  // namespace tolvex::TeleprompterFocus
