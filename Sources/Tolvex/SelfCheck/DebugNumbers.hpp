#pragma once

#include <charconv>
#include <string>

namespace tolvex::DebugNumbers {

// The value with that many digits after a point, whatever the locale: fixed(0.5, 4) is "0.5000".
inline std::string fixed(double value, int digits) {
    char text[64];
    return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits).ptr};
}

// "true" or "false".
inline std::string yesNo(bool value) { return value ? "true" : "false"; }

}  // namespace tolvex::DebugNumbers
