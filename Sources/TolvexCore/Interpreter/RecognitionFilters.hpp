#pragma once

#include <string_view>
#include <vector>

#include "Text/Regex.hpp"

// Tests for recognised text that carries no words: what recognisers invent on silence, music or noise, and the
// noises a listener makes. Pure, callable from any thread.
namespace tolvex::Interpreter {

// The six patterns of text that recognisers are known to produce from silence: video sign-offs and subtitle
// credits in English, Russian, Ukrainian and Polish, a lone "you", and nothing but punctuation. Compiled once.
const std::vector<text::Regex>& hallucinations();

// Whether a recognised phrase is empty after trimming or matches one of hallucinations().
bool isLikelyHallucination(std::string_view text);

// Whether a turn holds only listener noises and hesitation sounds in at most six words, or only sound notes,
// punctuation and digits. A blank text is not a backchannel.
bool isBackchannel(std::string_view text);

}  // namespace tolvex::Interpreter
