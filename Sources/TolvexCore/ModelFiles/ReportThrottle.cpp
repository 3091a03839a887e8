#include "ModelFiles/ReportThrottle.hpp"

namespace tolvex {

bool ReportThrottle::admits(bool force) {
    const auto now = clock_.now();
    std::lock_guard guard(lock_);
    if (!force && last_ && now - *last_ < interval) return false;
    last_ = now;
    return true;
}

}  // namespace tolvex
