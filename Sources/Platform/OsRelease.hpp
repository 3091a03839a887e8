#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

// The distribution's identification from os-release: <root>/etc/os-release, or <root>/usr/lib/os-release when
// the first does not exist. `root` is "/" on a running system; tests pass a folder of their own.
namespace tolvex::platform::OsRelease {

// Every "KEY=value" assignment, the value unquoted ("..." with its backslash escapes, or '...'); blank lines,
// comments and malformed lines are skipped. Empty when neither file can be read.
std::map<std::string, std::string> values(const std::filesystem::path& root = "/");

// The assignments of an os-release text.
std::map<std::string, std::string> parse(std::string_view text);

}  // namespace tolvex::platform::OsRelease
