#pragma once

#include <iosfwd>

namespace tolvex {

struct SessionSentence;
struct SessionTranslation;
struct InterpreterSession;
struct InterpreterSessionSummary;

// Readable forms of the stored sessions, for test failures (apart from Sessions.hpp, which
// is at its length).
std::ostream& operator<<(std::ostream& out, const SessionSentence& sessionSentence);
std::ostream& operator<<(std::ostream& out, const SessionTranslation& sessionTranslation);
std::ostream& operator<<(std::ostream& out, const InterpreterSession& interpreterSession);
std::ostream& operator<<(std::ostream& out, const InterpreterSessionSummary& summary);

}  // namespace tolvex
