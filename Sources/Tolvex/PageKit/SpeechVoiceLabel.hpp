#pragma once

#include <string>

#include "SpeechOutput/SpeechVoices.hpp"

namespace tolvex {

// The short name under which the interface shows the interpreter's voice: with the cloud voice (`cloud`, the
// interpreter's extra quality) the cloud voice that stands in for it, capitalised; else the local voice's name,
// or the bare voice name when it has none.
std::string speechVoiceLabel(const SpeechVoice& voice, bool cloud);

}  // namespace tolvex
