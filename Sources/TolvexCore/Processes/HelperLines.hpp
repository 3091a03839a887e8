#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "App/DebugLog.hpp"

namespace tolvex {

// Says in the debug log that a helper program wrote a line longer than its reader takes, which was dropped: a broken
// or hostile helper must not make the app hold a line without bound, and its owner should learn why it went quiet.
inline void logDroppedHelperLine(std::string_view helper, std::size_t maxLine) {
    debugLog(
        "helpers",
        [helper = std::string(helper), maxLine] {
            return helper + " wrote a line longer than " + std::to_string(maxLine) + " bytes: dropped";
        },
        true);
}

}  // namespace tolvex
