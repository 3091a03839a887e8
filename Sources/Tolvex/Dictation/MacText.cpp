/*
 * Answers each text query with an empty string, no value, a default context or false, at once and
 * without looking at its arguments.
 */
#include "Dictation/MacText.hpp"

namespace tolvex {

// The static members' single definitions; the process id starts at 0.
MacTextSystem MacText::system;
std::int32_t MacText::lastTargetPid = 0;

std::string MacText::captureSelectedText(bool, std::stop_token) {
    return {};
}

std::optional<std::string> MacText::clipboardText() {
    return std::nullopt;
}

std::optional<std::string> MacText::copySelection(std::stop_token) {
    return std::nullopt;
}

MacText::InputContext MacText::readActiveInputContext(std::stop_token) {
    return {};
}

std::string MacText::selectedTextViaAccessibility() {
    return {};
}

bool MacText::selectionIsWebText() {
    return false;
}

}  // namespace tolvex
