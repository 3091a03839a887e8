#pragma once

#include <string_view>
#include <vector>

// Float samples carried as raw bytes: 4-byte little-endian IEEE-754 floats back to back.
namespace tolvex::SpeechPCM {

// One sample per whole 4 bytes; one to three trailing bytes are ignored.
std::vector<float> floats(std::string_view bytes);

}  // namespace tolvex::SpeechPCM
