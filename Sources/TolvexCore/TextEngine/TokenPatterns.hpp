#pragma once

#include "Text/Regex.hpp"

// The word patterns that the assistant's text rules share. Each is compiled on its first use and shared, read-only,
// by every thread for the life of the process.
namespace tolvex {

// One word: a letter or digit followed by letters, digits, apostrophes (' and ’) and hyphens.
const text::Regex& tokenRegex();

// A run of white space (the ECMAScript set of JSCompat::isWhitespace).
const text::Regex& whitespaceRunRegex();

}  // namespace tolvex
