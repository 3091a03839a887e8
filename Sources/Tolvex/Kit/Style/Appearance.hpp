#pragma once

#include <ostream>

namespace tolvex {

// The light or dark look of the app or of a part of a window.
enum class Appearance { light, dark };

// "light" or "dark", for test failures.
inline std::ostream& operator<<(std::ostream& out, Appearance appearance) {
    return out << (appearance == Appearance::dark ? "dark" : "light");
}

}  // namespace tolvex
