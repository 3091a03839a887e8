#pragma once

#include <chrono>
#include <cstdarg>
#include <filesystem>
#include <string>
#include <string_view>

// fieldwatch's own writer into the app's debug log: "[HH:MM:SS][fieldwatch] message" in local time,
// appended to debug.log in the logs folder with one write per line, so it never splits the app's lines.
// Debug lines are written when TOLVEX_DEBUG is set; activity lines too unless it is "errors".
namespace tolvex::fieldwatch {

class FieldwatchLog {
public:
    FieldwatchLog(std::filesystem::path folder, bool debugOn, bool activityOn);

    // The log as TOLVEX_DEBUG (in the debug-environment snapshot) asks for, in AppPaths::logs().
    static const FieldwatchLog& shared();

    void debug(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void activity(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // One line as written, line feed included, with the local time of `at`.
    static std::string line(std::chrono::system_clock::time_point at, std::string_view message);

private:
    void write(const char* format, va_list arguments) const;

    std::filesystem::path folder_;
    bool debugOn_;
    bool activityOn_;
};

}  // namespace tolvex::fieldwatch
