#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

// Facts about the running process and the machine it runs on.
namespace tolvex::platform::ProcessInfo {

// The process environment as it is now, name to value. For a name given twice the
// first entry wins, as getenv() reads it; entries without "=" are left out.
std::map<std::string, std::string> environment();

// The folder that holds the running executable (from /proc/self/exe), absent when unreadable.
std::optional<std::filesystem::path> executableFolder();

// The machine's processor architecture as uname(2) names it ("x86_64", "aarch64", ...);
// empty when uname fails.
std::string machine();

}  // namespace tolvex::platform::ProcessInfo
