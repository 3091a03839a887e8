#include "CaretGeometry.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::fieldwatch {

namespace {

constexpr double caretHeight = 20;
constexpr double lineHeight = 20;
constexpr double narrowWidth = 7;  // half the 14-point em
constexpr double wideWidth = 14;
constexpr double farthestShift = 64;

bool isWide(char32_t c) {
    const auto width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

double lineWidth(const std::string& line) {
    double width = 0;
    const auto bounds = text::graphemeBoundaries(line);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        width += isWide(text::codePointAt(line, bounds[i]).value) ? wideWidth : narrowWidth;
    }
    return width;
}

}  // namespace

bool isUsableCaretBounds(const Rect& bounds) {
    const bool finite = std::isfinite(bounds.x) && std::isfinite(bounds.y) && std::isfinite(bounds.width) &&
                        std::isfinite(bounds.height);
    return finite && bounds.height > 1 && bounds.height <= 300 && !(bounds.x == 0 && bounds.y == 0);
}

Rect estimateCaretInFrame(const std::u16string& text, long cursor, const Rect& frame) {
    const bool inside = cursor >= 0 && cursor <= static_cast<long>(text.size());
    const std::u16string before = inside ? text.substr(0, static_cast<std::size_t>(cursor)) : text;
    const auto lastBreak = before.rfind(u'\n');
    const long lineIndex = static_cast<long>(std::count(before.begin(), before.end(), u'\n'));
    const std::u16string line = lastBreak == std::u16string::npos ? before : before.substr(lastBreak + 1);
    const double width = line.empty() ? 0 : lineWidth(text::fromUtf16(line));
    return {std::min(frame.x + 4 + width, frame.x + frame.width - 8),
            std::min(frame.y + 6 + lineHeight * static_cast<double>(lineIndex),
                     frame.y + std::max(frame.height - lineHeight, 0.0)),
            0, caretHeight};
}

bool isCornerAnchored(const Rect& box, const Rect& frame) {
    return std::abs(box.y - frame.y) < 1 && box.height < frame.height - 1;
}

Rect drawnBox(const Rect& box, const Rect& frame, long offset,
              const std::function<std::optional<long>(double x)>& offsetAt) {
    Rect drawn = box;
    // Single-line fields set their line in the middle.
    drawn.y = frame.y + std::floor((frame.height - box.height + 1) / 2);
    // The hit testing answers the next offset from the character's middle on: the first column that does, against
    // the first past the middle of the box as measured.
    const auto pastMiddle = [&](double x) { return offsetAt(x).value_or(offset) > offset; };
    double before = box.x;
    double after = box.x + box.width + farthestShift;
    if (pastMiddle(before) || !pastMiddle(after)) return drawn;
    while (after - before > 1) {
        const double middle = std::floor((before + after) / 2);
        (pastMiddle(middle) ? after : before) = middle;
    }
    drawn.x += after - std::ceil(box.x + box.width / 2);
    return drawn;
}

}  // namespace tolvex::fieldwatch
