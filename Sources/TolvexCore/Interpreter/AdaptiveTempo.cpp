/*
 * Turns a backlog of speech into a speed factor by placing it on a linear ramp and then limiting
 * how far the result moves from the previous rate. Nothing is stored here, so the previous rate
 * and the learned speaking speed come in as arguments and the new values go back as results.
 */
#include "Interpreter/AdaptiveTempo.hpp"

#include <algorithm>
#include <cmath>

namespace tolvex::AdaptiveTempo {

namespace {

// Hundredths, halves away from zero.
double roundedRate(double rate) { return std::round(rate * 100) / 100; }

bool slowsDown(double backlogSeconds, double othersWaitingSeconds, double idleSeconds, double lateSeconds, bool first) {
    return !first && othersWaitingSeconds <= 0.05 && idleSeconds >= phoneIdleForSlowSeconds &&
           lateSeconds < phoneLateSeconds && backlogSeconds <= phoneSlowMaxSeconds;
}

double phoneTarget(double effectiveBacklog) {
    const double position = (effectiveBacklog - phoneCalmSeconds) / (phoneFullSeconds - phoneCalmSeconds);
    if (position >= 1) return phoneMaxRate;
    return roundedRate(1 + (phoneMaxRate - 1) * std::max(position, 0.0));
}

}  // namespace

double rate(double backlogSeconds, std::optional<double> previous, double calm, double full, double max) {
    // A ramp too short to divide by is taken as 0.1 s long.
    const double span = full - calm >= 0.1 ? full - calm : 0.1;
    const double position = std::clamp((backlogSeconds - calm) / span, 0.0, 1.0);
    double result = 1 + (max - 1) * position;
    // Without a previous rate the ramp's value applies at once. A backlog of 12.5 s on a ramp from
    // 5 to 20 s up to 1.8 gives 1.4, but after a previous 1.1 only 1.2.
    if (previous) {
        result = std::min(result, *previous + maxStep);
        result = std::max(result, *previous - maxStep);
        result = std::min(result, max);
        result = std::max(result, minRate);
    }
    return roundedRate(result);
}

double phoneRate(double backlogSeconds, double othersWaitingSeconds, double idleSeconds, std::optional<double> previous,
                 double lateSeconds, bool first) {
    const double effectiveBacklog = std::max(backlogSeconds, lateSeconds);
    const double target = slowsDown(backlogSeconds, othersWaitingSeconds, idleSeconds, lateSeconds, first)
                              ? phoneSlowestRate
                              : phoneTarget(effectiveBacklog);
    if (!previous) return roundedRate(std::max(target, 1.0));

    // The first speech never starts slower than normal.
    const double from = first ? std::max(*previous, 1.0) : *previous;
    // A backlog of 10 s has the target 1.36 and reaches it in one call; 7 s has the target 1.22
    // and gets from 0.9 only to 1.1. A fall is limited to maxStep in both cases.
    const double result = effectiveBacklog >= phoneJumpSeconds
                              ? std::max(from - maxStep, target)
                              : std::max(from - maxStep, std::min(target, from + phoneStepUp));
    return roundedRate(std::clamp(result, first ? 1.0 : phoneSlowestRate, phoneMaxRate));
}

double learn(double charsPerSecond, int chars, double seconds, double rate) {
    if (chars < 20 || seconds <= 0.3 || rate <= 0) return charsPerSecond;
    // Multiplying by the rate gives the duration at normal speed: 60 characters in 2 s at 1.5
    // measure 20, which moves an estimate of 14 to 15.8.
    const double measured = chars / (seconds * rate);
    if (!std::isfinite(measured) || measured <= 3 || measured >= 40) return charsPerSecond;
    return 0.7 * charsPerSecond + 0.3 * measured;
}

}  // namespace tolvex::AdaptiveTempo
