#include "App/DueCheck.hpp"

namespace tolvex {

bool DueCheck::isDue(TimePoint at) const {
    if (!last) return true;
    const double elapsed = std::chrono::duration<double>(at - *last).count();
    return elapsed >= every || elapsed < 0;
}

bool DueCheck::take(TimePoint at) {
    if (!isDue(at)) return false;
    last = at;
    return true;
}

}  // namespace tolvex
