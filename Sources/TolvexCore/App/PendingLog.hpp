#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// Error lines for the debug log from code that holds a lock, written only once the lock is released, so that the
// log's file is never opened with the lock held. Made before the lock's guard, it goes after the guard and writes its
// lines then, in the order they came.
class PendingLog {
public:
    explicit PendingLog(std::string_view tag) : tag_(tag) {}
    ~PendingLog();
    PendingLog(const PendingLog&) = delete;
    PendingLog& operator=(const PendingLog&) = delete;

    void error(std::string message) { lines_.push_back(std::move(message)); }

private:
    std::string tag_;
    std::vector<std::string> lines_;
};

}  // namespace tolvex
