/*
 * Measures bracket depth in one pass without recursion or allocation, so its own cost does not
 * grow with the nesting: [{"a":[1]}] gives 3.
 */
#include "Text/JSONNesting.hpp"

#include <algorithm>

namespace tolvex::text {

int nestingOf(std::string_view json) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace tolvex::text
