/*
 * Checks how a scroller moves a real QScrollArea to a row or to the end marker, at once or eased
 * over time. The fixture feeds it row positions through rowY and endY, and a manual clock stands
 * in for real time. An eased scroll therefore advances only when a test moves the clock and calls
 * tick(), and its offsets can be worked out exactly. Tests that use tickAt() must set `started` to
 * the clock's present time before they scroll.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Concurrency/ManualClock.hpp"
#include "InterpreterKit/TranscriptScroller.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A scroll area 200 high over content 1000 high (so the offset runs 0…800), with rows reported at 100 and 900.
class TranscriptScrollerTest : public KitFixture {
protected:
    TranscriptScrollerTest() {
        // Without a frame or a horizontal bar the viewport keeps the full 200 of height, which the
        // expected offsets are worked from.
        area.setFrameShape(QFrame::NoFrame);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(300, 200);
        content->resize(280, 1000);
        // The area takes ownership of the content here, so the raw pointer is never deleted by the
        // fixture.
        area.setWidget(content);
        area.show();
        scroller->scrollView = &area;
        scroller->rowY = {{1, 100}, {2, 900}};
    }

    int offset() const { return area.verticalScrollBar()->value(); }
    // Moves the clock to `at` after the scroll's start and lets the timer's step run.
    void tickAt(Clock::Duration at) {
        // `at` counts from `started`, not from the last tick: after tickAt(150ms), tickAt(300ms)
        // advances the clock by 150 ms more.
        clock.advance(at - (clock.now() - started));
        scroller->tick();
    }

    ManualClock clock;
    Clock::Instant started = clock.now();
    QScrollArea area;
    QWidget* content = new QWidget;
    // Declared after the clock and the area, so it is destroyed before both.
    std::shared_ptr<TranscriptScroller> scroller = std::make_shared<TranscriptScroller>(clock);
};

TEST_F(TranscriptScrollerTest, NothingToScrollToMovesNothing) {
    area.verticalScrollBar()->setValue(50);
    EXPECT_FALSE(scroller->scroll(TranscriptScroller::Row{3, 0.45}, 0));
    // endY has not been set yet, so the end is as unknown as row 3. A refused scroll leaves the
    // offset alone and starts no timer, even with a duration.
    EXPECT_FALSE(scroller->scroll(TranscriptScroller::End{}, 0.45));
    EXPECT_EQ(offset(), 50);
    EXPECT_EQ(scroller->timer(), nullptr);

    // This one knows the row but has no scroll view, which is enough to refuse both calls.
    TranscriptScroller without(clock);
    without.rowY = {{1, 100}};
    EXPECT_FALSE(without.scroll(TranscriptScroller::Row{1, 0}, 0));
    EXPECT_EQ(without.visibleTop(1), std::nullopt);
}

TEST_F(TranscriptScrollerTest, TargetsAreHeldInsideTheContent) {
    ASSERT_EQ(area.viewport()->height(), 200);
    struct Row {
        TranscriptScroller::Target target;
        int offset;
    };
    scroller->endY = 999;
    // The fraction says where in the viewport the row's top lands: 100 - 0.45 * 200 = 10, while
    // 100 - 0.6 * 200 = -20 is held at 0 and 900 - 90 = 810 at 800.
    for (const Row& row : std::vector<Row>{{TranscriptScroller::Row{1, 0.45}, 10},
                                           {TranscriptScroller::Row{1, 0.6}, 0},     // above the top: 0
                                           {TranscriptScroller::Row{2, 0.45}, 800},  // past the content: D - H
                                           {TranscriptScroller::Row{2, 0}, 800},
                                           {TranscriptScroller::End{}, 800}}) {
        // Starting from 400, which is no row's answer, shows that each scroll really moved.
        area.verticalScrollBar()->setValue(400);
        EXPECT_TRUE(scroller->scroll(row.target, 0));
        EXPECT_EQ(offset(), row.offset);
        EXPECT_EQ(scroller->timer(), nullptr);
    }
    scroller->endY = 500;
    EXPECT_TRUE(scroller->scroll(TranscriptScroller::End{}, 0));
    EXPECT_EQ(offset(), 301);  // the end marker's bottom (its top + 1) at the bottom edge
}

TEST_F(TranscriptScrollerTest, ShortContentScrollsToTheTop) {
    // Content of 120 in a viewport of 200 leaves no range, so the wanted 810 is held at 0.
    content->resize(280, 120);
    EXPECT_TRUE(scroller->scroll(TranscriptScroller::Row{2, 0.45}, 0));
    EXPECT_EQ(offset(), 0);
}

// From 0 to 600 in 0.6 s: e = 4t³ up to half-way, then 1 - (2 - 2t)³ / 2.
TEST_F(TranscriptScrollerTest, AnEasedScrollFollowsTheCubicAndLandsOnTheFirstTickAtItsEnd) {
    scroller->rowY[3] = 600;
    started = clock.now();
    ASSERT_TRUE(scroller->scroll(TranscriptScroller::Row{3, 0}, 0.6));
    ASSERT_NE(scroller->timer(), nullptr);
    EXPECT_EQ(scroller->timer()->interval(), 1000 / TranscriptScroller::tickHz);
    EXPECT_EQ(offset(), 0);
    struct Row {
        Clock::Duration at;
        int offset;
    };
    // At 150 ms t is 0.25, so e = 0.0625 and 600 * e = 37.5, rounded to 38; at 450 ms e = 0.9375
    // gives 562.5, rounded to 563.
    for (const Row& row : std::vector<Row>{{150ms, 38}, {300ms, 300}, {450ms, 563}, {550ms, 599}}) {
        tickAt(row.at);
        EXPECT_EQ(offset(), row.offset) << std::chrono::duration_cast<std::chrono::milliseconds>(row.at);
        EXPECT_NE(scroller->timer(), nullptr);
    }
    // One millisecond early the rounded offset is already 600, yet the timer stays: time ends the
    // scroll, not the place reached.
    tickAt(599ms);
    EXPECT_NE(scroller->timer(), nullptr);
    tickAt(600ms);
    EXPECT_EQ(offset(), 600);
    EXPECT_EQ(scroller->timer(), nullptr);
}

TEST_F(TranscriptScrollerTest, ASecondScrollStartsWhereTheFirstIs) {
    scroller->rowY[3] = 600;
    started = clock.now();
    scroller->scroll(TranscriptScroller::Row{3, 0}, 0.6);
    tickAt(300ms);
    ASSERT_EQ(offset(), 300);

    started = clock.now();
    ASSERT_TRUE(scroller->scroll(TranscriptScroller::Row{2, 0}, 0.6));  // to 800
    // The new scroll eases from 300, where the first one was, so half-way is 300 + 500 / 2 = 550.
    tickAt(0ms);
    EXPECT_EQ(offset(), 300);
    tickAt(300ms);
    EXPECT_EQ(offset(), 550);
    tickAt(600ms);
    EXPECT_EQ(offset(), 800);
}

TEST_F(TranscriptScrollerTest, ARowThatMovesWhileScrollingIsFollowed) {
    scroller->rowY[3] = 400;
    started = clock.now();
    scroller->scroll(TranscriptScroller::Row{3, 0}, 0.6);
    tickAt(300ms);
    ASSERT_EQ(offset(), 200);
    // The target is looked up again on each tick while the start stays at 0, so 0.9375 * 700 =
    // 656.25 gives 656.
    scroller->rowY[3] = 700;  // the transcript grew above it
    tickAt(450ms);
    EXPECT_EQ(offset(), 656);  // 0.9375 of the way to the new place
    tickAt(600ms);
    EXPECT_EQ(offset(), 700);
}

TEST_F(TranscriptScrollerTest, VisibleTopIsRelativeToTheVisibleArea) {
    area.verticalScrollBar()->setValue(500);
    // 100 - 500 = -400 and 900 - 500 = 400: rows outside the visible 200 still get a number, and
    // only an unknown row gets none.
    EXPECT_EQ(scroller->visibleTop(1), -400);
    EXPECT_EQ(scroller->visibleTop(2), 400);
    EXPECT_EQ(scroller->visibleTop(3), std::nullopt);
}

TEST_F(TranscriptScrollerTest, TheCurrentScrollerIsHeldWeakly) {
    TranscriptScroller::setCurrent(scroller);
    EXPECT_EQ(TranscriptScroller::current(), scroller);
    // This drops the fixture's own reference, and current() must not have kept the scroller alive.
    scroller.reset();
    EXPECT_EQ(TranscriptScroller::current(), nullptr);
}

}  // namespace
}  // namespace tolvex::test
