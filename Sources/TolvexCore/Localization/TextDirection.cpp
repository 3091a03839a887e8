/*
 * Finds a text's writing direction from the first code point in a bounded prefix that settles it,
 * and leaves the question open when none does.
 */
#include "Localization/TextDirection.hpp"

#include <unicode/uchar.h>

#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::TextDirection {

namespace {

constexpr std::size_t examinedCharacters = 400;

bool inRightToLeftBlocks(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

}  // namespace

std::optional<bool> isRightToLeft(std::string_view text) {
    auto examined = text.substr(0, text::graphemeByteOffset(text, examinedCharacters));
    for (std::size_t at = 0; at < examined.size();) {
        auto point = text::codePointAt(examined, at);
        at += point.length;
        // Asked before the alphabetic test, because Hebrew and Arabic letters are alphabetic too
        // and would otherwise answer false.
        if (inRightToLeftBlocks(point.value)) return true;
        if (u_hasBinaryProperty(static_cast<UChar32>(point.value), UCHAR_ALPHABETIC)) return false;
    }
    return std::nullopt;
}

}  // namespace tolvex::TextDirection
