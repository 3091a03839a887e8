#pragma once

#include <string>

#include "State/ExceptionGuard.hpp"

namespace tolvex {
class TolvexApplication;
}

namespace tolvex::ProcessStart {

// What the process does before the application object exists, in this order: a write to a pipe whose reader has
// gone fails instead of ending the app; a shipped build drops the development switches; the exception guard is
// installed unless TOLVEX_CHECK_EXCEPTION is "noguard"; an earlier settings file is adopted once; the interface
// language is taken from config.json, or from TOLVEX_UI_LANGUAGE for this run only.
void prepare(const std::string& program, ExceptionGuard::Uptime launched = std::chrono::steady_clock::now());

// After the application object exists: the Fusion style, right to left for a right-to-left language, and the last
// window closing never quits (the app lives in the tray).
void configure(TolvexApplication& application);

}  // namespace tolvex::ProcessStart
