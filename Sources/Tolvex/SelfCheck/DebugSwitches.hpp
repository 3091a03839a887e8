#pragma once

#include <optional>
#include <string_view>

#include "App/DebugEnvironment.hpp"

namespace tolvex {

// What a self-check run does, one per check switch.
enum class DebugCheck {
    outsoundPermission,
    tap,
    exception,
    measureDevices,
    copy,
    demoScene,
    assist,
    url,
    download,
    stall,
    cpu,
    interpretFile,
    dictation,
    dictateFile,
    welcome,
    settings,
};

namespace DebugSwitches {

// The switch of a check, as the environment names it.
std::string_view name(DebugCheck check);

// The check of the first switch present (any value, empty too), in the harness's order of precedence; a
// TOLVEX_CHECK_URL value that is not an absolute URL is passed over. None: the default snapshot set.
std::optional<DebugCheck> chosen(const DebugEnvironment::Values& values);

}  // namespace DebugSwitches

}  // namespace tolvex
