#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The marks a narration leaves out of a paragraph, each found in one pass over it: a pattern engine backtracks
// through a long run of white space or of an address's characters and gives up on a paragraph that holds one.
namespace tolvex::NarrationMarks {

// The text with each footnote mark ("[12]", "[3–5]", "[ 1, 4 ]": digits in runs parted by a dash or a comma, white
// space anywhere between) put as one space.
std::string withoutFootnotes(std::string_view text);

// The text with each run that opens with one of `openers`, followed by at least one character that is not white
// space, put as one space up to the next white space. At each place the openers are tried in order.
std::string withoutRunsFrom(std::string_view text, std::initializer_list<std::string_view> openers);

}  // namespace tolvex::NarrationMarks
