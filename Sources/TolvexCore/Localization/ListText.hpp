#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvex::ListText {

// The items as one "and" list the way the locale of `localeTag` writes it ("a, b, and c" in en-US, "a, b und c" in
// de-DE); when ICU cannot write it, the items joined by ", ".
std::string joined(const std::vector<std::string>& items, std::string_view localeTag);

}  // namespace tolvex::ListText
