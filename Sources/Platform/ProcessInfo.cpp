/*
 * Reads the environment, the executable's folder and the processor architecture from the system
 * anew on each call, keeping nothing between calls.
 */
#include "Platform/ProcessInfo.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>

namespace tolvex::platform::ProcessInfo {

std::map<std::string, std::string> environment() {
    std::map<std::string, std::string> values;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* text = *entry;
        // Splits at the first "=", so "A=b=c" gives the name "A" and the value "b=c".
        const char* equals = std::strchr(text, '=');
        if (!equals) continue;
        values.emplace(std::string(text, equals), std::string(equals + 1));
    }
    return values;
}

std::optional<std::filesystem::path> executableFolder() {
    std::error_code error;
    // The overload with an error code reports an unreadable link through `error` instead of
    // throwing.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || executable.empty()) return std::nullopt;
    return executable.parent_path();
}

std::string machine() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return names.machine;
}

}  // namespace tolvex::platform::ProcessInfo
