#pragma once

#include <string>
#include <vector>

// Text as fieldwatch types it: filtered for keystrokes and cut into chunks.
namespace tolvex::fieldwatch {

// Tab, line feed, carriage return and U+0085 become spaces; other control characters, U+007F to U+009F
// and the private-use function-key range U+F700 to U+F8FF are dropped.
std::u16string typableText(const std::u16string& text);

// Whole composed characters covering at least 16 units (or the rest) from each chunk's start, at most 64
// units, 63 when the 64th would begin a surrogate pair.
std::vector<std::u16string> typingChunks(const std::u16string& text);

}  // namespace tolvex::fieldwatch
