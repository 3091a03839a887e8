#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvex::text {

// The sentences of a text by ICU's sentence-break rules (root locale), in order, each with the spaces after it;
// joined they give the text back. None for an empty text.
std::vector<std::string> sentences(std::string_view text);

}  // namespace tolvex::text
