#pragma once

#include <string_view>

// The test for recognised text that carries no words but the noises a listener makes. Pure, callable from any
// thread.
namespace tolvex::Interpreter {

// Whether a turn holds only listener noises and hesitation sounds in at most six words, or only sound notes,
// punctuation and digits. A blank text is not a backchannel.
bool isBackchannel(std::string_view text);

}  // namespace tolvex::Interpreter
