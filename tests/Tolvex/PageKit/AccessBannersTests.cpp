#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <gtest/gtest.h>

#include <atomic>

#include "Concurrency/ManualClock.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Style/Motion.hpp"
#include "PageKit/AccessBanners.hpp"
#include "PageKit/TrustWatch.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The banners over a watch of a stand-in trust, in virtual time.
class AccessBannersTest : public AppStateFixture {
protected:
    AccessBannersTest() { resetKit(); }
    ~AccessBannersTest() override {
        banners.reset();
        watch.reset();
        resetKit();
    }

    void start(bool trustedAtStart) {
        trust = trustedAtStart;
        watch = std::make_unique<TrustWatch>([this] { return trust.load(); }, [this] { ++requests; }, main, clock);
        banners =
            std::make_unique<AccessBanners>(state->ui(), state->settings(), state->models(), state->records().clock(),
                                            state->workspace(), state->links(), state->account(), *watch);
        banners->resize(800, 200);
        banners->show();
        watch->start();
        clock.waitForSleepers(1);
        main->drain();
    }
    // Moves virtual time on and applies what the watch and its reset timer did, once `sleepers` waits are back.
    void pass(Clock::Duration duration, std::size_t sleepers = 1) {
        clock.advance(duration);
        clock.waitForSleepers(sleepers);
        main->drain();
        QApplication::processEvents();
    }
    bool warning() const { return banners->warning()->isVisible(); }
    bool confirmation() const { return banners->confirmation()->isVisible(); }

    std::unique_ptr<CountingState> state = make();
    std::atomic<bool> trust = false;
    std::atomic<int> requests = 0;
    ManualClock clock;
    std::unique_ptr<TrustWatch> watch;
    std::unique_ptr<AccessBanners> banners;
};

TEST_F(AccessBannersTest, TheStripsFollowTrustAsItComesAndGoes) {
    start(false);
    EXPECT_TRUE(warning());
    EXPECT_FALSE(confirmation());
    EXPECT_EQ(banners->grantButton()->label().title, "Turn on");

    trust = true;  // granted in the desktop's settings: seen at the next check
    pass(2s);
    EXPECT_FALSE(warning());
    EXPECT_TRUE(confirmation());
    clock.waitForSleepers(2);  // the confirmation's timer has started its wait
    pass(4s, 2);
    EXPECT_TRUE(confirmation());
    clock.advance(500ms);  // 4.5 s after it came, it goes
    ASSERT_TRUE(main->runUntil([&] {
        QApplication::processEvents();
        return !confirmation();
    }));
    EXPECT_FALSE(warning());

    trust = false;  // withdrawn: the warning is back at the next check
    pass(1500ms);
    EXPECT_TRUE(warning());
    EXPECT_FALSE(confirmation());
}

TEST_F(AccessBannersTest, TheGrantButtonAsksAndTakesTheAnswerWithoutConfirmation) {
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        start(false);
        trust = granted;
        banners->grantButton()->click();
        QApplication::processEvents();
        EXPECT_EQ(warning(), !granted);
        EXPECT_FALSE(confirmation());
        pass(2s);
        EXPECT_FALSE(confirmation());  // the watch sees what the button already took
    }
    EXPECT_EQ(requests, 2);
}

TEST_F(AccessBannersTest, TheConfirmationFadesIn) {
    kit::setAnimationsEnabled(true);
    start(false);
    trust = true;
    clock.advance(2s);
    clock.waitForSleepers(1);
    main->drain();  // seen now; the fade moves only as the event loop turns, which it does not here
    EXPECT_TRUE(banners->confirmation()->isVisible());
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(banners->confirmation()->graphicsEffect());
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->opacity(), 0);
    kit::setAnimationsEnabled(false);
}

TEST_F(AccessBannersTest, NothingShowsWhileTrusted) {
    start(true);
    EXPECT_FALSE(warning());
    EXPECT_FALSE(confirmation());
    EXPECT_EQ(banners->sizeHint().height(), 0);
}

}  // namespace
}  // namespace tolvex::test
