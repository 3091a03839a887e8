#include "TextEngine/TokenPatterns.hpp"

#include "Text/JSCompat.hpp"

namespace tolvex {

const text::Regex& tokenRegex() {
    static const text::Regex pattern = JSCompat::regex("[\\p{L}\\p{N}][\\p{L}\\p{M}\\p{N}'’-]*");
    return pattern;
}

const text::Regex& whitespaceRunRegex() {
    static const text::Regex pattern = JSCompat::regex("\\s+");
    return pattern;
}

}  // namespace tolvex
