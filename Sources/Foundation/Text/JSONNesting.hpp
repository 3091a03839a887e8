#pragma once

#include <string_view>

namespace tolvex::text {

// The deepest nesting of arrays and objects in a JSON text; brackets inside strings do not count. Readers of text
// they do not trust check this before parsing, since the parser recurses once per level.
int nestingOf(std::string_view json);

}  // namespace tolvex::text
