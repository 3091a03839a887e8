#pragma once

#include <string>

namespace tolvex {

// A language offered for translation, as the shared data lists it: its code, English name and flag.
struct Language {
    std::string code;
    std::string name;
    std::string flag;

    bool operator==(const Language&) const = default;
};

}  // namespace tolvex
