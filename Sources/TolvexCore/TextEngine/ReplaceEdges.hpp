#pragma once

#include <string>
#include <string_view>

namespace tolvex::ReplaceEdges {

// The replacement of a selection, trimmed, inside the white space (line breaks included) that surrounded the old
// text, so that replacing a selection never eats or adds the spaces and line breaks around it. A blank
// replacement or a blank old text leaves the replacement as it is.
std::string keep(std::string_view old, std::string_view replacement);

}  // namespace tolvex::ReplaceEdges
