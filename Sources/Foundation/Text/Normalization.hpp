#pragma once

#include <string>
#include <string_view>

namespace tolvex::text {

// The canonically composed form (NFC): texts that are canonically equivalent, such as "é" precomposed and "e"
// with a combining acute, or "Å" and the ångström sign, have the same composed form.
std::string composed(std::string_view text);

}  // namespace tolvex::text
