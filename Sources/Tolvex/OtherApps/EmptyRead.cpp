/*
 * Words the log entries for reads that came back empty.
 */
#include "OtherApps/EmptyRead.hpp"

#include "App/DebugLog.hpp"

namespace tolvex::EmptyRead {

void note(std::string_view read, std::string_view reason) {
    debugLog("read", [&] { return std::string(read) + ": " + std::string(reason); });
}

std::string noFocusedElement(std::optional<pid_t> front) {
    // A process id of zero or below counts as no window.
    if (!front || *front <= 0) return "no window in front";
    return "no focused element in the application in front (process " + std::to_string(*front) + ")";
}

}  // namespace tolvex::EmptyRead
