#pragma once

#include <string_view>
#include <vector>

#include "Text/Regex.hpp"

// What recognisers are known to invent on silence, music or noise. Pure, callable from any thread.
namespace tolvex {

// The six patterns of text that recognisers are known to produce from silence: video sign-offs and subtitle
// credits in English, Russian, Ukrainian and Polish, a lone "you", and nothing but punctuation. Compiled once.
const std::vector<text::Regex>& hallucinations();

// Whether a recognised phrase is empty after trimming or matches one of hallucinations().
bool isLikelyHallucination(std::string_view text);

}  // namespace tolvex
