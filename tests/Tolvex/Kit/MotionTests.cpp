/*
 * Checks how kit::animate feeds values to its callback and how the timing curves shape progress
 * over time. The animation switch is shared between tests, so a test that animates sets it first
 * and turns it off at its end, while a hand-driven clock stands in for real time.
 */
#include <QObject>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <vector>

#include "Kit/Style/Motion.hpp"
#include "support/qt/ManualAnimationClock.hpp"

namespace tolvex {
namespace {

TEST(Motion, WithAnimationsOffAChangeIsImmediate) {
    kit::setAnimationsEnabled(false);
    QObject owner;
    std::vector<double> applied;
    EXPECT_EQ(kit::animate(&owner, 0, 5, kit::Spring{0.22, 0.85}, [&](double value) { applied.push_back(value); }),
              nullptr);
    EXPECT_EQ(applied, std::vector<double>{5});
}

TEST(Motion, AnimatedValuesRunFromStartToTarget) {
    kit::setAnimationsEnabled(true);
    test::ManualAnimationClock clock;
    QObject owner;
    std::vector<double> applied;
    auto* animation = kit::animate(&owner, 10, 20, kit::EaseOut{0.05}, [&](double value) { applied.push_back(value); });
    ASSERT_NE(animation, nullptr);
    // Six steps of 10 ms reach 60 ms, past the 50 ms duration, so the last value applied must be
    // the target itself.
    for (int step = 0; step < 6; ++step) clock.advanceBy(10);
    ASSERT_GT(applied.size(), 2u);
    EXPECT_EQ(applied.back(), 20);
    for (double value : applied) {
        EXPECT_GE(value, 10);
        EXPECT_LE(value, 20);
    }
    kit::setAnimationsEnabled(false);
}

TEST(Motion, ASpringSettlesAndAnEaseOutSlowsDown) {
    const kit::Spring spring{0.22, 0.85};
    // A spring lasts until its decay e^(-0.85·ω·t), with ω = 2π / 0.22, has fallen to a
    // thousandth: about 0.285 s here.
    EXPECT_NEAR(kit::duration(spring), std::log(1000.0) / (0.85 * 2 * M_PI / 0.22), 1e-9);
    EXPECT_EQ(kit::progress(spring, 0), 0);
    EXPECT_EQ(kit::progress(spring, kit::duration(spring)), 1);
    double peak = 0;
    for (double t = 0; t < kit::duration(spring); t += 0.001) peak = std::max(peak, kit::progress(spring, t));
    EXPECT_GT(peak, 1);  // under-damped: it passes its target once
    EXPECT_LT(peak, 1.02);
    const kit::Spring critical{0.25, 1};
    for (double t = 0; t < kit::duration(critical); t += 0.001) EXPECT_LE(kit::progress(critical, t), 1);

    const kit::EaseOut ease{0.12};
    // Linear progress at 0.03 of 0.12 would be 0.25.
    EXPECT_GT(kit::progress(ease, 0.03), 0.25 + 0.1);  // ahead of linear early on
    EXPECT_LT(kit::progress(ease, 0.06), kit::progress(ease, 0.09));
    EXPECT_EQ(kit::progress(ease, 0.12), 1);
}

}  // namespace
}  // namespace tolvex
