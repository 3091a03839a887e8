#include <gtest/gtest.h>

#include "InjectedKeys.hpp"

namespace tolvex::fieldwatch {
namespace {

constexpr unsigned tab = 23;
constexpr unsigned letterA = 38;

TEST(InjectedKeys, APressIsOwnUntilItsReleaseComesBack) {
    InjectedKeys keys;
    EXPECT_FALSE(keys.isOwnPress(tab, 10.0));  // another program's
    keys.pressed(tab, 10.0);
    EXPECT_FALSE(keys.isOwnPress(letterA, 10.1));
    // Seen twice (raw and grabbed), still ours.
    EXPECT_TRUE(keys.isOwnPress(tab, 10.1));
    EXPECT_TRUE(keys.isOwnPress(tab, 10.1));
    keys.released(tab, 10.2);
    EXPECT_FALSE(keys.isOwnPress(tab, 10.3));
}

TEST(InjectedKeys, RepeatedPressesAreCountedAndLostOnesForgotten) {
    InjectedKeys keys;
    keys.pressed(letterA, 10.0);
    keys.pressed(letterA, 10.0);
    keys.released(letterA, 10.1);
    EXPECT_TRUE(keys.isOwnPress(letterA, 10.1));
    keys.released(letterA, 10.2);
    EXPECT_FALSE(keys.isOwnPress(letterA, 10.2));
    // A press whose release never came back is forgotten after a while.
    keys.pressed(tab, 20.0);
    EXPECT_TRUE(keys.isOwnPress(tab, 20.0 + injectedKeyLifetime / 2));
    EXPECT_FALSE(keys.isOwnPress(tab, 20.1 + injectedKeyLifetime));
}

}  // namespace
}  // namespace tolvex::fieldwatch
