#include <gtest/gtest.h>

#include "KeyHold.hpp"

namespace tolvex::fieldwatch {
namespace {

using Offer = KeyHold::Offer;

TEST(KeyHold, KeysWithinTheWindowAreHeldInOrderUntilReleased) {
    KeyHold hold;
    EXPECT_EQ(hold.offer({38, 0}, 1.0), Offer::notHolding);
    hold.start(10.0);
    EXPECT_EQ(hold.offer({38, 0}, 10.1), Offer::held);
    EXPECT_EQ(hold.offer({56, 1}, 10.39), Offer::held);
    EXPECT_EQ(hold.release(), (std::vector<HeldKey>{{38, 0}, {56, 1}}));
    EXPECT_FALSE(hold.holding());
    EXPECT_EQ(hold.offer({40, 0}, 10.2), Offer::notHolding);
    EXPECT_TRUE(hold.release().empty());
}

TEST(KeyHold, AKeyAfterTheWindowAsksForTheRelease) {
    KeyHold hold;
    hold.start(10.0);
    EXPECT_EQ(hold.offer({38, 0}, 10.2), Offer::held);
    EXPECT_EQ(hold.offer({39, 0}, 10.4), Offer::windowPassed);
    EXPECT_EQ(hold.release(), (std::vector<HeldKey>{{38, 0}}));
}

TEST(KeyHold, AClickCancelsTheAwaitedTypeAndDropsTheKeys) {
    KeyHold hold;
    hold.start(10.0);
    hold.offer({38, 0}, 10.1);
    hold.click();
    EXPECT_FALSE(hold.holding());
    EXPECT_TRUE(hold.release().empty());
    EXPECT_TRUE(hold.takeCancelled());
    EXPECT_FALSE(hold.takeCancelled());  // read once
}

TEST(KeyHold, AClickWithoutAnAwaitedTypeChangesNothing) {
    KeyHold hold;
    hold.click();
    EXPECT_FALSE(hold.takeCancelled());
    hold.start(1.0);
    EXPECT_FALSE(hold.takeCancelled());  // the TYPE came: no longer awaited
    hold.click();
    EXPECT_TRUE(hold.holding());
}

TEST(KeyHold, TheTimerReleasesOnlyItsOwnHold) {
    KeyHold hold;
    const auto first = hold.start(10.0);
    hold.offer({38, 0}, 10.1);
    const auto second = hold.start(10.2);
    EXPECT_NE(first, second);
    EXPECT_FALSE(hold.releaseIfCurrent(first).has_value());
    EXPECT_TRUE(hold.holding());
    const auto keys = hold.releaseIfCurrent(second);
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(*keys, (std::vector<HeldKey>{{38, 0}}));
    EXPECT_FALSE(hold.releaseIfCurrent(second).has_value());  // nothing held any more
}

TEST(KeyHold, TheWatcherStaysWhileATypeIsAwaitedForFiveSeconds) {
    KeyHold hold;
    EXPECT_FALSE(hold.needsWatcher(0));
    hold.start(10.0);
    EXPECT_TRUE(hold.needsWatcher(10.1));
    hold.release();
    EXPECT_TRUE(hold.needsWatcher(14.9));
    EXPECT_FALSE(hold.needsWatcher(15.0));
    hold.start(20.0);
    hold.release();
    hold.takeCancelled();
    EXPECT_FALSE(hold.needsWatcher(20.1));
}

}  // namespace
}  // namespace tolvex::fieldwatch
