#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The app's one writer of diagnostic lines into <logs folder>/debug.log (see AppPaths::logs).
// Off unless TOLVEX_DEBUG is in the debug-environment snapshot (any value, the empty one
// too). A shipped build writes only lines marked as errors; a development build writes all.
// Each line is "[HH:mm:ss.SSS][tag] message" in local time. Nothing is ever reported to the
// caller: a line that cannot be written is dropped.
namespace tolvex {

// The log's file in the logs folder, which the helper programs write their own lines into too.
inline constexpr char debugLogFileName[] = "debug.log";

// Built only when the line is written.
using DebugMessage = std::function<std::string()>;

void debugLog(std::string_view tag, const DebugMessage& message, bool error = false);

// debugLog() with the logs folder and the build kind given; debugLog() passes
// AppPaths::logs() and BuildKind::customer(). Tests call it with a folder of their own.
void debugLogInto(const std::filesystem::path& folder, bool customerBuild, std::string_view tag,
                  const DebugMessage& message, bool error);

// One line as written, line feed included, with the local time of `at`.
std::string debugLogLine(std::chrono::system_clock::time_point at, std::string_view tag, std::string_view message);

}  // namespace tolvex
