#include "TextEngine/TokenPatterns.hpp"

#include "Text/JSCompat.hpp"

namespace tolvex {

const text::Regex& tokenRegex() {
    static const text::Regex pattern = JSCompat::regex(R"([\p{L}\p{N}][\p{L}\p{N}'’-]*)");
    return pattern;
}

const text::Regex& whitespaceRunRegex() {
    static const text::Regex pattern = JSCompat::regex(R"(\s+)");
    return pattern;
}

}  // namespace tolvex
