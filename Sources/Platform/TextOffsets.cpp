#include "Platform/TextOffsets.hpp"

#include <algorithm>
#include <ostream>

#include "Text/CodePoints.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::platform {

namespace {

bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

OffsetUnit offsetUnitOfToolkit(std::string_view toolkitName) {
    return toolkitName == "Qt" ? OffsetUnit::utf16 : OffsetUnit::codePoint;
}

TextOffsets::TextOffsets(OffsetUnit unit, std::u16string text) : unit_(unit), text_(std::move(text)) {}

long TextOffsets::offsetCount() const { return offset(static_cast<long>(text_.size())); }

long TextOffsets::position(long offset) const {
    const long units = static_cast<long>(text_.size());
    if (offset <= 0) return 0;
    if (unit_ == OffsetUnit::utf16) return std::min(offset, units);
    long position = 0;
    for (long characters = 0; characters < offset && position < units; ++characters) {
        ++position;
        if (position < units && isLowSurrogate(text_[position])) ++position;
    }
    return position;
}

long TextOffsets::offset(long position) const {
    const long units = static_cast<long>(text_.size());
    position = std::clamp(position, 0L, units);
    if (unit_ == OffsetUnit::utf16) return position;
    long characters = 0;
    for (long at = 0; at < position; ++at) {
        if (!isLowSurrogate(text_[at])) ++characters;
    }
    // A position between the two units of a pair stands at the start of that pair's character.
    if (position < units && position > 0 && isLowSurrogate(text_[position])) --characters;
    return characters;
}

long offsetLength(OffsetUnit unit, std::string_view utf8) {
    if (unit == OffsetUnit::utf16) return static_cast<long>(text::utf16Length(utf8));
    long count = 0;
    text::forEachCodePoint(utf8, [&](const text::CodePoint&) { ++count; });
    return count;
}

std::ostream& operator<<(std::ostream& out, OffsetUnit offsetUnit) {
    switch (offsetUnit) {
        case OffsetUnit::codePoint:
            return out << "codePoint";
        case OffsetUnit::utf16:
            return out << "utf16";
    }
    return out << "OffsetUnit " << int(offsetUnit);
}

}  // namespace tolvex::platform
