#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

namespace tolvex {

// Why a phrase stands in a transcript without a translation: it could not be recognised (it has no text either), or
// its recognised text never got a translation. Such a sentence is a line of its own.
enum class PhraseLoss { unrecognised, untranslated };

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, PhraseLoss phraseLoss);

// The stored names, "unrecognised" and "untranslated"; any other name reads as none.
std::string_view phraseLossName(PhraseLoss loss);
std::optional<PhraseLoss> phraseLossNamed(std::string_view name);

}  // namespace tolvex
