#include "TypingPause.hpp"

#include <chrono>
#include <utility>

namespace tolvex::fieldwatch {

TypingPause::TypingPause(SharedState& state, RunLoop& loop, double pause, std::function<void()> onPause)
    : state_(state), loop_(loop), pause_(pause), onPause_(std::move(onPause)) {}

TypingPause::~TypingPause() {
    if (timer_) loop_.cancel(*timer_);
}

void TypingPause::noteTyping() {
    state_.lastTypingTime = secondsNow();
    state_.pendingInspection = true;
    // A timer already armed finds the later key and waits on from there.
    if (!timer_) arm(pause_);
}

void TypingPause::arm(double seconds) {
    timer_ = loop_.after(std::chrono::duration_cast<RunLoop::Duration>(std::chrono::duration<double>(seconds)),
                         [this] { check(); });
}

void TypingPause::check() {
    timer_.reset();
    if (!state_.pendingInspection) return;
    const double left = pause_ - (secondsNow() - state_.lastTypingTime);
    if (left > 0) return arm(left);
    state_.pendingInspection = false;
    state_.burstReported = false;
    onPause_();
}

}  // namespace tolvex::fieldwatch
