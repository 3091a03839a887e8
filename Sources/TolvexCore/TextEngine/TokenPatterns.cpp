/*
 * Builds three shared regular expressions, each in a function-local static, which C++ initialises
 * once even when several threads ask at the same time.
 */
#include "TextEngine/TokenPatterns.hpp"

#include <string>

#include "Text/JSCompat.hpp"

namespace tolvex {

namespace {

constexpr std::string_view tokenPattern = "[\\p{L}\\p{N}][\\p{L}\\p{M}\\p{N}'’-]*";

}  // namespace

const text::Regex& tokenRegex() {
    static const text::Regex pattern = JSCompat::regex(tokenPattern);
    return pattern;
}

const text::Regex& changeUnitRegex() {
    // The token alternative comes first, so "don't" is one unit rather than five clusters.
    static const text::Regex pattern = JSCompat::regex(std::string(tokenPattern).append("|(?!\\s)\\X"));
    return pattern;
}

const text::Regex& whitespaceRunRegex() {
    static const text::Regex pattern = JSCompat::regex("\\s+");
    return pattern;
}

}  // namespace tolvex
