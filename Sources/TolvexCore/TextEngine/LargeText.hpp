#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Limits for very large texts sent to a language model. Sizes are UTF-16 units unless a function says characters.
namespace tolvex::LargeText {

// Above this a text is large and is sent only once the user confirms.
inline constexpr std::size_t threshold = 100'000;

bool isLarge(std::string_view text);

// Whether the text goes to the model without asking: the user confirmed, or it is not large.
bool sendsNow(std::string_view text, bool confirmed);

// The token size of one model part: 4000 for a translation on a cloud model, 1500 otherwise.
int chunkTokens(bool translation, bool local);

// How many model requests the text needs, at 2.5 units per token (1200 tokens when `maxTokens` is below 1); at
// least 1.
std::size_t requests(std::string_view text, int maxTokens);

// The text, or its first `limit` characters followed by "…" when it has more.
std::string preview(std::string_view text, std::size_t limit);

}  // namespace tolvex::LargeText
