#pragma once

#include <optional>

#include "Platform/TextRange.hpp"

// Which part of a field's text an inspection reads, and where its selection and cursor fall in it.
namespace tolvex::fieldwatch {

// Longer fields are read as a window around the selection instead of whole.
inline constexpr long windowThreshold = 20'000;
inline constexpr long windowMargin = 8'000;
// The whole-text fallback reads at most this many characters by range.
inline constexpr long wholeTextLimit = 49'999;

using TextRange = platform::TextRange;

// The window [start, end) to read from a field of `count` characters with `selection`; absent when the
// whole text is to be read (a short field, no selection, or a selection that does not fit the field).
std::optional<TextRange> textWindow(long count, std::optional<TextRange> selection);

// Where the caret stands in a text read from `base` (absolute index of its first unit) with `textLength`
// units: the used selection, its end and the cursor relative to the text.
struct CursorPlace {
    TextRange selection;
    long end = 0;     // absolute
    long cursor = 0;  // end - base
};

// For a text read from the element: `selection` is used when it lies within the text read, otherwise
// the caret stands at the end of the text. For a text that is the selection only, the selection is the
// whole text.
CursorPlace cursorPlace(long base, long textLength, std::optional<TextRange> selection, bool selectionOnly);

}  // namespace tolvex::fieldwatch
