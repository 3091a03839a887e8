#include "TextWindow.hpp"

#include <algorithm>

namespace tolvex::fieldwatch {

std::optional<TextRange> textWindow(long count, std::optional<TextRange> selection) {
    if (count <= windowThreshold || !selection) return std::nullopt;
    if (selection->location < 0 || selection->length < 0 || selection->end() > count) return std::nullopt;
    const long end = selection->end();
    const long start = end < windowMargin ? 0 : std::min(selection->location, end - windowMargin);
    const long stop = std::min(count, end + windowMargin);
    return TextRange{start, stop - start};
}

CursorPlace cursorPlace(long base, long textLength, std::optional<TextRange> selection, bool selectionOnly) {
    const long textEnd = base + textLength;
    TextRange used{textEnd, 0};
    if (selectionOnly) {
        used = {0, textLength};
    } else if (selection && selection->location >= base && selection->location <= textEnd && selection->length >= 0) {
        used = *selection;
    }
    const long end = std::min(used.end(), textEnd);
    return {used, end, end - base};
}

}  // namespace tolvex::fieldwatch
