#pragma once

#include <string>

namespace tolvex {

struct DebugSystem;

// The self-checks of capturing the computer's own sound through the outsound helper. Main thread; each ends the
// process through the record's exit.
namespace AudioChecks {

// "[permission] system audio: allowed|denied|could not check in <ms> ms": whether the helper's probe tone was
// heard; exits 0 whatever the answer.
void probePermission(const DebugSystem& system);

// Captures the computer's sound while `command` runs (split at blanks; the first word is the program's path,
// the rest its arguments; it inherits the app's environment), and reports how long it ran, its exit status, how
// many seconds the tap heard and the loudest sample. Exits 1 without the helper, when the tap cannot start or the
// command holds no word; otherwise 0.
void tap(const std::string& command, const DebugSystem& system);

}  // namespace AudioChecks

}  // namespace tolvex
