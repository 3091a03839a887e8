#include <gtest/gtest.h>

#include <optional>

#include "Interpreter/AdaptiveTempo.hpp"

namespace tolvex {
namespace {

using AdaptiveTempo::calmSeconds;
using AdaptiveTempo::fullSeconds;
using AdaptiveTempo::maxRate;

struct TempoRateCase {
    double backlog;
    std::optional<double> previous;
    double calm;
    double full;
    double expected;
};

TEST(AdaptiveTempo, RateFollowsTheBacklogByStepsOfATenth) {
    for (const auto& [backlog, previous, calm, full, expected] : {
             // Without a previous rate: the ramp from calm to full, rounded to hundredths.
             TempoRateCase{0, std::nullopt, calmSeconds, fullSeconds, 1.0},
             TempoRateCase{5, std::nullopt, calmSeconds, fullSeconds, 1.0},
             TempoRateCase{6, std::nullopt, calmSeconds, fullSeconds, 1.05},
             TempoRateCase{7, std::nullopt, calmSeconds, fullSeconds, 1.11},
             TempoRateCase{12.5, std::nullopt, calmSeconds, fullSeconds, 1.4},
             TempoRateCase{20, std::nullopt, calmSeconds, fullSeconds, 1.8},
             TempoRateCase{60, std::nullopt, calmSeconds, fullSeconds, 1.8},
             // From a previous rate, one step of 0.1 at most, up or down.
             TempoRateCase{20, 1.0, calmSeconds, fullSeconds, 1.1},
             TempoRateCase{0, 1.5, calmSeconds, fullSeconds, 1.4},
             TempoRateCase{20, 1.35, calmSeconds, fullSeconds, 1.45},
             // A previous rate beyond the bounds is brought back within 1.0 and the maximum.
             TempoRateCase{20, 2.5, calmSeconds, fullSeconds, 1.8},
             TempoRateCase{0, 0.5, calmSeconds, fullSeconds, 1.0},
             // Calm equal to full: the ramp is 0.1 s long, so 0.05 s above calm is half of the rise.
             TempoRateCase{5.05, std::nullopt, 5, 5, 1.4},
             TempoRateCase{5.2, std::nullopt, 5, 5, 1.8},
             TempoRateCase{5, std::nullopt, 5, 5, 1.0},
         }) {
        EXPECT_DOUBLE_EQ(AdaptiveTempo::rate(backlog, previous, calm, full, maxRate), expected)
            << "backlog " << backlog << " from " << previous.value_or(-1) << " calm " << calm << " full " << full;
    }
}

struct TempoLearnCase {
    int chars;
    double seconds;
    double rate;
    double expected;
};

TEST(AdaptiveTempo, LearnMovesTheEstimateOnlyForAPlausibleSample) {
    for (const auto& [chars, seconds, rate, expected] : {
             TempoLearnCase{100, 5, 1.0, 15.8},
             // At rate 2 the same audio means half the speed at rate 1.0: 10 a second.
             TempoLearnCase{100, 5, 2.0, 12.8},
             // Too few characters, too short, no rate.
             TempoLearnCase{19, 1, 1.0, 14},
             TempoLearnCase{20, 0.3, 5.0, 14},
             TempoLearnCase{100, 5, 0, 14},
             // A measured speed of exactly 40 or exactly 3 is no voice's speed.
             TempoLearnCase{40, 1, 1.0, 14},
             TempoLearnCase{30, 10, 1.0, 14},
             // Just inside those limits it counts.
             TempoLearnCase{39, 1, 1.0, 0.7 * 14 + 0.3 * 39},
             TempoLearnCase{31, 10, 1.0, 0.7 * 14 + 0.3 * 3.1},
         }) {
        EXPECT_DOUBLE_EQ(AdaptiveTempo::learn(AdaptiveTempo::defaultCharsPerSecond, chars, seconds, rate), expected)
            << chars << " characters in " << seconds << " s at " << rate;
    }
}

struct TempoPhoneCase {
    double backlog;
    double othersWaiting;
    double idle;
    std::optional<double> previous;
    double late;
    bool first;
    double expected;
};

TEST(AdaptiveTempo, PhoneRateSlowsAfterAPauseAndJumpsOnALongBacklog) {
    for (const auto& [backlog, othersWaiting, idle, previous, late, first, expected] : {
             // Slow mode: nobody waiting, idle a while, little backlog. It steps down twice, and never starts slow.
             TempoPhoneCase{1, 0, 2, 1.0, 0, false, 0.9},
             TempoPhoneCase{1, 0, 2, 0.9, 0, false, 0.8},
             TempoPhoneCase{1, 0, 2, 0.8, 0, false, 0.8},
             TempoPhoneCase{1, 0, 2, std::nullopt, 0, false, 1.0},
             // Its limits still count: others waiting 0.05 s, idle 1 s, a backlog of 4 s.
             TempoPhoneCase{1, 0.05, 2, 1.0, 0, false, 0.9},
             TempoPhoneCase{1, 0, 1, 1.0, 0, false, 0.9},
             TempoPhoneCase{4, 0, 2, 1.0, 0, false, 0.9},
             // Any of: others waiting, too little idle time, lateness, a larger backlog, the first speech ends it.
             TempoPhoneCase{1, 0.1, 2, 1.0, 0, false, 1.0},
             TempoPhoneCase{1, 0, 0.5, 1.0, 0, false, 1.0},
             TempoPhoneCase{1, 0, 2, 1.0, 4, false, 1.07},
             TempoPhoneCase{4.5, 0, 2, 1.0, 0, false, 1.1},
             TempoPhoneCase{1, 0, 2, 1.0, 0, true, 1.0},
             // At a backlog of 8 s or more the rate jumps to its target at once.
             TempoPhoneCase{10, 1, 0, 1.0, 0, false, 1.36},
             TempoPhoneCase{0, 1, 0, 1.0, 10, false, 1.36},
             TempoPhoneCase{20, 1, 0, 1.0, 0, false, 1.6},
             // Below it, the rise is at most 0.2: a target of 1.22 from 1.0 gives 1.2.
             TempoPhoneCase{7, 1, 0, 1.0, 0, false, 1.2},
             // Down by at most 0.1 even with a long backlog.
             TempoPhoneCase{10, 1, 0, 1.6, 0, false, 1.5},
             // A previous rate beyond the maximum is brought back to it.
             TempoPhoneCase{0, 1, 0, 2.0, 0, false, 1.6},
             // The first speech takes a previous rate under 1.0 as 1.0.
             TempoPhoneCase{3, 0, 0, 0.8, 0, true, 1.02},
         }) {
        EXPECT_DOUBLE_EQ(AdaptiveTempo::phoneRate(backlog, othersWaiting, idle, previous, late, first), expected)
            << "backlog " << backlog << " waiting " << othersWaiting << " idle " << idle << " from "
            << previous.value_or(-1) << " late " << late << (first ? " first" : "");
    }
}

}  // namespace
}  // namespace tolvex
