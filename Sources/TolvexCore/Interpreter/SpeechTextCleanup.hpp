#pragma once

#include <string>
#include <string_view>

namespace tolvex::Interpreter {

// A translation made fit for a speech voice: escapes written out as text, quotation marks, markup symbols and
// spaced dashes that a voice would read aloud or stumble over are gone, spaces are single and marks sit after
// their word. Apostrophes inside words, parentheses, digits, colons and ellipses stay. Never fails; a text of
// white space gives the empty text.
std::string cleanTextForTts(std::string_view text);

}  // namespace tolvex::Interpreter
