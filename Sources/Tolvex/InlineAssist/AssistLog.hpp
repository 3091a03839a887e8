#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "App/DebugLog.hpp"

namespace tolvex {

// The inline assistant's activity in the debug log: what it asked, showed, was told and typed. Lines carry
// counts, ids and process ids, never the user's text.
inline void assistActivity(const DebugMessage& message, bool error = false) { debugLog("assist", message, error); }

// A completion asked of the model for the field of `pid`, with that many UTF-16 units before the caret.
inline void assistCompletionAsked(pid_t pid, std::size_t before, bool onDemand) {
    assistActivity([=] {
        return std::string("completion asked") + (onDemand ? " on demand" : "") + " for pid " + std::to_string(pid) +
               ": " + std::to_string(before) + " characters before the caret";
    });
}

}  // namespace tolvex
