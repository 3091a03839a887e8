#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The process environment as development switches see it. A shipped build drops every
// "TOLVEX_" variable except TOLVEX_DEBUG at start; every reader then consults one
// snapshot of the environment, taken once on first use.
namespace tolvex::DebugEnvironment {

using Values = std::map<std::string, std::string>;

// The names a shipped build keeps.
inline constexpr std::array<std::string_view, 1> keptForCustomers{"TOLVEX_DEBUG"};

// The snapshot (taken now if not yet taken): a copy the caller may keep.
Values values();

// One value of the snapshot; absent when the variable was not set.
std::optional<std::string> value(std::string_view name);

// The names to drop from `from`: none for a development build; otherwise every name that
// starts with "TOLVEX_" (case-sensitive) and is not kept, in ascending byte order.
std::vector<std::string> removed(const Values& from, bool customerBuild);

// Unsets removed(<current environment>) from the process, then from the snapshot.
// The app calls it at start, before any other thread reads the environment.
void clearForCustomers(bool customerBuild);

// How a possibly private text appears in a log line: a shipped build writes only its length
// ("<n> characters", counting user-perceived characters), a development build its first
// 80 characters.
std::string logged(std::string_view text, bool customerBuild);

// Whether lines that are not errors are logged: only in development builds.
bool logsActivity(bool customerBuild);

// For tests only: forgets the snapshot so that the next reader takes a fresh one.
void resetSnapshotForTesting();

}  // namespace tolvex::DebugEnvironment
