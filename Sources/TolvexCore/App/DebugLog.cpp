#include "App/DebugLog.hpp"

#include <cstdio>
#include <ctime>

#include "App/AppPaths.hpp"
#include "App/BuildKind.hpp"
#include "App/DebugEnvironment.hpp"
#include "Files/PrivateFiles.hpp"

namespace tolvex {

void debugLog(std::string_view tag, const DebugMessage& message, bool error) {
    debugLogInto(AppPaths::logs(), BuildKind::customer(), tag, message, error);
}

void debugLogInto(const std::filesystem::path& folder, bool customerBuild, std::string_view tag,
                  const DebugMessage& message, bool error) {
    if (!DebugEnvironment::value("TOLVEX_DEBUG")) return;
    if (!error && !DebugEnvironment::logsActivity(customerBuild)) return;
    const std::string line = debugLogLine(std::chrono::system_clock::now(), tag, message());
    appendPrivately(folder / debugLogFileName, line);  // a line that cannot be written is dropped
}

std::string debugLogLine(std::chrono::system_clock::time_point at, std::string_view tag, std::string_view message) {
    using namespace std::chrono;
    const auto second = floor<seconds>(at);
    const auto millis = duration_cast<milliseconds>(at - second).count();
    const std::time_t whole = system_clock::to_time_t(second);
    std::tm local{};
    localtime_r(&whole, &local);
    char time[64];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    std::string line;
    line.reserve(message.size() + tag.size() + 20);
    line.append("[").append(time).append("][").append(tag).append("] ").append(message).append("\n");
    return line;
}

}  // namespace tolvex
