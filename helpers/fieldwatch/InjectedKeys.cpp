#include "InjectedKeys.hpp"

namespace tolvex::fieldwatch {

void InjectedKeys::pressed(unsigned keycode, double now) {
    std::lock_guard lock(mutex_);
    presses_[keycode].push_back(now);
}

bool InjectedKeys::isOwnPress(unsigned keycode, double now) {
    std::lock_guard lock(mutex_);
    forgetLost(keycode, now);
    return presses_.contains(keycode);
}

void InjectedKeys::released(unsigned keycode, double now) {
    std::lock_guard lock(mutex_);
    forgetLost(keycode, now);
    const auto found = presses_.find(keycode);
    if (found == presses_.end()) return;
    found->second.pop_front();
    if (found->second.empty()) presses_.erase(found);
}

void InjectedKeys::forgetLost(unsigned keycode, double now) {
    const auto found = presses_.find(keycode);
    if (found == presses_.end()) return;
    auto& sent = found->second;
    while (!sent.empty() && now - sent.front() > injectedKeyLifetime) sent.pop_front();
    if (sent.empty()) presses_.erase(found);
}

}  // namespace tolvex::fieldwatch
