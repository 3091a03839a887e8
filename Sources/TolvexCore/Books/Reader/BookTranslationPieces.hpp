#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Book text packed for translation, and a translation cut back into the pieces of its source. Lengths and
// positions count user-perceived characters.
namespace tolvex::BookTranslationPieces {

inline constexpr std::int64_t blockLimit = 1500;  // the usual block length

// Consecutive texts joined by one space into blocks of at most `limit` characters; a longer text is a block of
// its own, and empty texts are left out.
std::vector<std::string> blocks(const std::vector<std::string>& texts, std::int64_t limit);

// The trimmed translation cut into exactly `parts.size()` trimmed pieces, near where the parts' lengths put them,
// moved to a nearby sentence end, else clause end, else space. The share that `before` (context sent ahead of the
// parts) stands for is dropped. Lengths may be in any one unit.
std::vector<std::string> cut(std::string_view translation, const std::vector<std::int64_t>& parts, std::int64_t before);

}  // namespace tolvex::BookTranslationPieces
