#include "Text/LossyUtf8.hpp"

#include "Text/CodePoints.hpp"

namespace tolvex {

std::string lossyUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    text::forEachCodePoint(bytes, [&](const text::CodePoint& point) {
        // A U+FFFD read from the text itself has the same three bytes as the one that replaces bad bytes.
        if (point.value == 0xFFFD)
            text += "\xEF\xBF\xBD";
        else
            text += bytes.substr(point.offset, point.length);
    });
    return text;
}

}  // namespace tolvex
