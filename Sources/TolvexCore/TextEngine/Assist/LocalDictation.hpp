#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

class SharedData;

// Help for the dictation clean-up of small models. Before a request, hints() writes extra instruction lines about
// numbers, amounts and repeated words; after it, keepEmphasis() puts back an emphatic doubled word ("very, very")
// that the model collapsed into one. Pure functions; any thread may call.
namespace LocalDictation {

// Zero to two lines, each beginning with a line break: how to write numbers (from the shared data's
// "DICTATION_NUMBERS_AS_SAID" and "DICTATION_AMOUNT_WORDS"), then the repeats that may be emphasis.
std::string hints(std::string_view part, const std::optional<std::string>& language, const SharedData& shared);

// The cleaned text with each collapsed doubling of an emphasis word of the dictated part restored where the counts
// show that the model dropped exactly one copy of each.
std::string keepEmphasis(std::string_view part, std::string_view cleaned);

}  // namespace LocalDictation

}  // namespace tolvex
