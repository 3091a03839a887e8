#pragma once

#include <string>

namespace tolvex {

class APill;
class KitContext;
class InterpreterObserved;

// The pill that says whether a running interpreter hears, for every view that shows one: live "Listening" while the
// input is heard, neutral "Not listening" while the user has muted it, the run going on either way.
namespace ListeningPill {

// The pill, its text followed by `after` (the page adds the time listened).
APill* make(const KitContext& ui, const InterpreterObserved& observed, const std::string& after = {});

}  // namespace ListeningPill

}  // namespace tolvex
