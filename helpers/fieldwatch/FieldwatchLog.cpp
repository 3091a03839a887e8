#include "FieldwatchLog.hpp"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "App/AppPaths.hpp"
#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "Files/PrivateFiles.hpp"

namespace tolvex::fieldwatch {

namespace {

constexpr std::string_view tag = "[fieldwatch] ";

std::string formatted(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return "";
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

FieldwatchLog::FieldwatchLog(std::filesystem::path folder, bool debugOn, bool activityOn)
    : folder_(std::move(folder)), debugOn_(debugOn), activityOn_(debugOn && activityOn) {}

const FieldwatchLog& FieldwatchLog::shared() {
    static const FieldwatchLog log = [] {
        const auto level = DebugEnvironment::value("TOLVEX_DEBUG");
        return FieldwatchLog(AppPaths::logs(), level.has_value(), level && *level != "errors");
    }();
    return log;
}

void FieldwatchLog::debug(const char* format, ...) const {
    if (!debugOn_) return;
    va_list arguments;
    va_start(arguments, format);
    write(format, arguments);
    va_end(arguments);
}

void FieldwatchLog::activity(const char* format, ...) const {
    if (!activityOn_) return;
    va_list arguments;
    va_start(arguments, format);
    write(format, arguments);
    va_end(arguments);
}

std::string FieldwatchLog::line(std::chrono::system_clock::time_point at, std::string_view message) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&seconds, &local);
    char time[32];
    std::strftime(time, sizeof time, "[%H:%M:%S]", &local);
    std::string result(time);
    result.append(tag).append(message).append("\n");
    return result;
}

void FieldwatchLog::write(const char* format, va_list arguments) const {
    const std::string text = line(std::chrono::system_clock::now(), formatted(format, arguments));
    appendPrivately(folder_ / debugLogFileName, text);
}

}  // namespace tolvex::fieldwatch
