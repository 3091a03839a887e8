/*
 * Rations cloud requests with two records under one lock: an instant before which nothing should
 * start, moved only later by refusals, and the start times of requests and hedges, from which the
 * hedge allowance is worked out at each question.
 */
#include "Recognition/CloudSpeechLoad.hpp"

#include <algorithm>
#include <chrono>

namespace tolvex::CloudSpeech {

namespace {

constexpr auto window = std::chrono::seconds(60);
constexpr std::size_t requestsPerHedge = 10;

}  // namespace

Load& Load::shared() {
    static Load load;
    return load;
}

void Load::refused(std::optional<double> retryAfter, Clock::Instant now) {
    double pause = retryAfter.value_or(defaultPause);
    if (!(pause >= minPause)) pause = minPause;  // not-a-number too
    pause = std::min(pause, maxPause);
    const auto until = now + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(pause));
    std::lock_guard lock(mutex_);
    quietUntil_ = std::max(quietUntil_, until);
}

double Load::wait(Clock::Instant now) const {
    std::lock_guard lock(mutex_);
    // Returning here also keeps the initial Instant::min() out of the subtraction below, which
    // could overflow.
    if (quietUntil_ <= now) return 0;
    return std::chrono::duration<double>(quietUntil_ - now).count();
}

void Load::noteAsked(Clock::Instant now) {
    std::lock_guard lock(mutex_);
    asked_.push_back(now);
    forgetOld(now);
}

bool Load::mayHedge(Clock::Instant now) {
    std::lock_guard lock(mutex_);
    forgetOld(now);
    // Integer division rounds down: 25 requests in the window allow 2 hedges, while 9 give 0,
    // raised to 1.
    const auto allowed = std::max<std::size_t>(1, asked_.size() / requestsPerHedge);
    if (quietUntil_ > now || hedges_.size() >= allowed) return false;
    hedges_.push_back(now);
    return true;
}

void Load::forgetOld(Clock::Instant now) {
    for (auto* times : {&asked_, &hedges_})
        std::erase_if(*times, [&](Clock::Instant time) { return now - time > window; });
}

}  // namespace tolvex::CloudSpeech
