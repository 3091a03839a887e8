#include <gtest/gtest.h>

#include <atomic>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "PageKit/TrustWatch.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A watch over a stand-in trust in virtual time.
class TrustWatchTest : public testing::Test {
protected:
    std::unique_ptr<TrustWatch> watch(bool trustedAtStart) {
        trust = trustedAtStart;
        auto made = std::make_unique<TrustWatch>([this] { return trust.load(); }, [this] { ++requests; }, main, clock);
        made->start();
        clock.waitForSleepers(1);
        main->drain();
        return made;
    }
    // Moves virtual time on and applies what the watch saw, once it sleeps again on `sleepers` waits.
    void pass(Clock::Duration duration, std::size_t sleepers = 1) {
        clock.advance(duration);
        clock.waitForSleepers(sleepers);
        main->drain();
    }

    std::atomic<bool> trust = false;
    std::atomic<int> requests = 0;
    ManualClock clock;
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
};

TEST_F(TrustWatchTest, TrustSeenByTheWatchIsConfirmedForFourAndAHalfSeconds) {
    auto watched = watch(false);
    EXPECT_FALSE(watched->trusted());
    trust = true;
    pass(2s);
    clock.waitForSleepers(2);  // the watch and the confirmation's timer
    EXPECT_TRUE(watched->trusted());
    EXPECT_TRUE(watched->justGranted());
    pass(4s, 2);
    EXPECT_TRUE(watched->justGranted());
    clock.advance(500ms);
    ASSERT_TRUE(main->runUntil([&] { return !watched->justGranted(); }));
    EXPECT_TRUE(watched->trusted());
}

TEST_F(TrustWatchTest, AGrantThatFindsTrustHidesTheWarningWithoutConfirmation) {
    auto watched = watch(false);
    trust = true;  // granted in the desktop's settings, not yet seen
    watched->grant();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(watched->trusted());
    pass(2s);
    EXPECT_FALSE(watched->justGranted());
}

TEST_F(TrustWatchTest, WithdrawnTrustBringsTheWarningBackAtTheNextCheck) {
    auto watched = watch(true);
    EXPECT_TRUE(watched->trusted());
    trust = false;
    pass(1s);
    EXPECT_TRUE(watched->trusted());
    pass(1s);
    EXPECT_FALSE(watched->trusted());
    EXPECT_FALSE(watched->justGranted());
}

}  // namespace
}  // namespace tolvex::test
