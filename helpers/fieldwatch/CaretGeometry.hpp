#pragma once

#include <functional>
#include <optional>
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

// Some toolkits (Qt's line edits) measure a character's box from the top-left corner of a single-line field rather
// than from where they draw the text: a box on the field's top edge that is lower than the field.
bool isCornerAnchored(const Rect& box, const Rect& frame);

// The box of the character at `offset`, measured from the field's corner, where it is drawn: on the field's middle
// line, and as far right as the field's own hit testing (`offsetAt`, the caret offset nearest a column of the screen)
// puts the middle of the character, searched up to 64 points right of the box.
Rect drawnBox(const Rect& box, const Rect& frame, long offset,
              const std::function<std::optional<long>(double x)>& offsetAt);

}  // namespace tolvex::fieldwatch
