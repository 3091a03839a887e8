#pragma once

#include <iosfwd>
#include <string>

namespace tolvex {

// One earlier interpreter exchange, taken as context by the local interpretation prompts.
struct InterpreterTurn {
    std::string source;       // what was said
    std::string translation;  // how it was rendered

    friend bool operator==(const InterpreterTurn&, const InterpreterTurn&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const InterpreterTurn& interpreterTurn);

}  // namespace tolvex
