#pragma once

#include <exception>
#include <string>

#include "Localization/Localizer.hpp"

namespace tolvex::InterpreterFailures {

// Why a recogniser or a translation model failed, in the user's words: no answer in time, a server that cannot be
// reached, a server that answered with an error (by its status), a system error by the system's words, our own texts of
// a failure as they stand, and anything else as an unexpected failure. Never what the server sent, nor a path: those go
// to the debug log only.
std::string reason(const std::exception& error, const Localizer& t);

}  // namespace tolvex::InterpreterFailures
