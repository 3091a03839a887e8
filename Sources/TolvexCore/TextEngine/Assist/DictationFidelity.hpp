#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether a clean-up kept what was dictated. A clean-up may change capitals and marks, drop fillers, stumbles and
// repeats, and write numbers in digits or in words; it may not drop, replace or add more words than a clean-up
// does, as a model does that answers the dictation, cuts it short or adds to it. Pure; any thread may call.
namespace tolvex::DictationFidelity {

// Why the cleaned text does not keep the dictated one's words, or none when it keeps them. The word diff of the
// lower-cased texts counts the dictation's words that were dropped or replaced and the words that were added, the
// free changes aside; a third of the dictation's words (at least 2) may go or change, and a twentieth (at least 1)
// may come in. The reason names counts only, never the user's words.
std::optional<std::string> loss(std::string_view dictated, std::string_view cleaned);

}  // namespace tolvex::DictationFidelity
