#include "App/PendingLog.hpp"

#include "App/DebugLog.hpp"

namespace tolvex {

PendingLog::~PendingLog() {
    for (const std::string& line : lines_)
        debugLog(
            tag_, [&line] { return line; }, true);
}

}  // namespace tolvex
