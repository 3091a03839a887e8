#pragma once

#include <string>

#include "Platform/ScreenRect.hpp"

// Caret rectangles in screen coordinates (top-left origin).
namespace tolvex::fieldwatch {

using Rect = platform::Rect;

// Whether bounds read from an application can place a caret: finite, between 1 (exclusive) and 300 high,
// and not at the origin (where applications put ranges they cannot measure).
bool isUsableCaretBounds(const Rect& bounds);

// A caret 20 high estimated inside `frame` from the line and column of `cursor` (UTF-16 units) in `text`,
// lines set at about 7 points per character (14 for wide East Asian characters), 20 points apart.
Rect estimateCaretInFrame(const std::u16string& text, long cursor, const Rect& frame);

}  // namespace tolvex::fieldwatch
