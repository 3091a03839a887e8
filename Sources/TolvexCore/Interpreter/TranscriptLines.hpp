#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the sentences of a transcript become display lines: which sentence carries on the line of the
// one before it, and how the pieces of one line are glued into one text.
namespace tolvex::Interpreter {

// True when `joins` is true; otherwise when the trimmed source begins with a lowercase letter and
// its first word holds no uppercase character ("and then" continues, "iPhone sales" does not).
bool continuesPrevious(std::string_view source, std::optional<bool> joins);

// Every text trimmed; every piece but the last also loses a final "." or "。" when the next piece is
// empty or does not begin with an uppercase character ("..." and "…" are kept).
std::vector<std::string> linePieces(const std::vector<std::string>& texts);

// The non-empty pieces joined into one line: a piece that begins with ",", ";" or ":" is appended
// directly, others through CJK::join. With `closed`, a line ending in a letter or a number gets
// "。" after a CJK character and "." otherwise.
std::string lineText(const std::vector<std::string>& texts, bool closed);

}  // namespace tolvex::Interpreter
