#pragma once

#include <string>
#include <string_view>

namespace tolvex::ReplaceEdges {

// Where a replacement goes: an editor puts it in place of the selection; a terminal only receives it as typed keys
// after what it holds, and a line break there runs the line typed so far.
enum class Receiver { editor, terminal };

// The replacement of a selection, trimmed, inside the white space (line breaks included) that surrounded the old
// text, so that replacing a selection never eats or adds the spaces and line breaks around it. A blank
// replacement or a blank old text leaves the replacement as it is. For a terminal no line break goes in that the
// user did not see run: the old text's edges keep their spaces without their line breaks, and every run of white
// space in the replacement that holds a line break becomes one space.
std::string keep(std::string_view old, std::string_view replacement, Receiver receiver = Receiver::editor);

// Whether the replacement holds a line break between its words, which a terminal receives as a space.
bool joinsLines(std::string_view replacement);

}  // namespace tolvex::ReplaceEdges
