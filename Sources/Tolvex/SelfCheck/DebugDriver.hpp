#pragma once

#include <string>

namespace tolvex {

struct DebugFacts;
struct DebugSystem;

// The self-check mode, once start-up is done: prints the build's facts, applies TOLVEX_SNAPSHOT_THEME ("light"
// exactly: light, any other value dark) and runs the check of the first switch present (DebugSwitches), else the
// default snapshot set. Checks still to come end the app at once.
void runDebugMode(const std::string& folder, const DebugSystem& system, const DebugFacts& facts);

}  // namespace tolvex
