#pragma once

#include "Text/Regex.hpp"

namespace tolvex {

// A token of the text assistant: a letter or digit followed by letters, combining marks, digits, apostrophes
// (U+0027, U+2019) and hyphens, so a vowel sign, a virama or a decomposed accent stays inside its word. Compiled
// once, on first use.
const text::Regex& tokenRegex();

// A token, or any other character (grapheme cluster) that does not begin with white space: the units in which the
// size of a correction is counted. Compiled once, on first use.
const text::Regex& changeUnitRegex();

// A run of ECMAScript white space. Compiled once, on first use.
const text::Regex& whitespaceRunRegex();

}  // namespace tolvex
