#pragma once

#include "Text/Regex.hpp"

// The compiled patterns of the interpreter logic. Each is compiled on its first use and shared, read-only, by every
// thread for the life of the process.
namespace tolvex::Interpreter::Re {

// A sound note: text in square brackets, in parentheses or between two asterisks, or a musical-note sign.
const text::Regex& soundDescription();

// One whole word that is a hesitation or assent sound in one of many scripts ("mm", "uh", "угу", "음"), with any
// letter stretched.
const text::Regex& backchannelToken();

// One or more Japanese or Korean fillers written together without spaces ("えーと", "うーんえっと").
const text::Regex& backchannelRun();

}  // namespace tolvex::Interpreter::Re
