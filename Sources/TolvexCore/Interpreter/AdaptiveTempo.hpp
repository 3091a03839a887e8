#pragma once

#include <optional>

// The speaking rate of the interpreter's voice while translations queue up: faster as the backlog of unspoken
// speech grows, back to normal once it has caught up, always by small steps. A rate is a speed factor (1.0 is the
// voice's normal speed, 1.8 is 80 % faster), rounded to hundredths. Pure, callable from any thread.
namespace tolvex::AdaptiveTempo {

inline constexpr double minRate = 1.0;
inline constexpr double maxRate = 1.8;
inline constexpr double calmSeconds = 5;   // the backlog at or below which the rate is 1.0
inline constexpr double fullSeconds = 20;  // the backlog at or above which the rate is the maximum
inline constexpr double maxStep = 0.1;     // the largest change of rate from one call to the next
inline constexpr double defaultCharsPerSecond = 14;

// The constants of phoneRate().
inline constexpr double phoneCalmSeconds = 2.5;
inline constexpr double phoneFullSeconds = 15;
inline constexpr double phoneSlowestRate = 0.8;
inline constexpr double phoneMaxRate = 1.6;
inline constexpr double phoneIdleForSlowSeconds = 1;
inline constexpr double phoneStepUp = 0.2;
inline constexpr double phoneJumpSeconds = 8;
inline constexpr double phoneSlowMaxSeconds = 4;
inline constexpr double phoneLateSeconds = 4;

// The rate for a backlog: 1.0 at or below `calm`, `max` at or above `full`, on a straight line between. From a
// previous rate it moves at most `maxStep` and stays within 1.0 and `max`. The speech queue passes `calmSeconds`,
// `fullSeconds` and `maxRate`.
double rate(double backlogSeconds, std::optional<double> previous, double calm, double full, double max);

// A variant that also weighs how long the other parties have waited, how long the speaker has been idle, how late
// speech is and whether this is the first speech: with nobody waiting after a pause and little backlog it slows
// below 1.0 step by step; from a backlog of `phoneJumpSeconds` it rises at once.
double phoneRate(double backlogSeconds, double othersWaitingSeconds, double idleSeconds, std::optional<double> previous,
                 double lateSeconds, bool first);

// The estimate of characters per second at rate 1.0, moved towards what `chars` characters spoken in `seconds` of
// audio at `rate` measure. A sample too short or a speed no voice has leaves the estimate as it is.
double learn(double charsPerSecond, int chars, double seconds, double rate);

}  // namespace tolvex::AdaptiveTempo
