/*
 * Feeds made-up reports into a LocalCapacity and checks the strain it judges, both as read on
 * demand from verdict() and as pushed to the handler, whose calls the fixture collects. Reports
 * become figures per task and are judged by the median of recent ones, while memory events are
 * counted. A manual clock moves past the 600-second window without sleeping. The order of reports
 * matters, because earlier figures and the remembered verdict carry over from one step to the
 * next.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "ModelFiles/LocalCapacity.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using Kind = CapacityStrain::Task;

class LocalCapacityTest : public testing::Test {
protected:
    // Appends each pushed strain in order, until a test installs a handler of its own.
    LocalCapacityTest() {
        capacity.setOnStrain([this](const CapacityStrain& strain) { strains.push_back(strain); });
    }

    // With the audio fixed at 10 seconds, perAudioSecond is the recorded figure itself: 5.0 is
    // sent as 50 seconds for 10, and 50 / 10 = 5.0.
    void recognitions(int count, double perAudioSecond) {
        for (int i = 0; i < count; ++i) capacity.recordRecognition(perAudioSecond * 10, 10);
    }

    // Declared before capacity, which is constructed from it.
    ManualClock clock;
    LocalCapacity capacity{clock};
    std::vector<CapacityStrain> strains;
};

TEST_F(LocalCapacityTest, ATaskIsJudgedFromItsFifthFigure) {
    recognitions(4, 5.0);
    EXPECT_EQ(capacity.verdict(), std::nullopt);
    EXPECT_TRUE(capacity.medians().empty());
    recognitions(1, 5.0);
    EXPECT_EQ(capacity.verdict(), (CapacityStrain{Kind::recognition, 5.0}));
    EXPECT_EQ(strains, (std::vector<CapacityStrain>{{Kind::recognition, 5.0}}));
}

TEST_F(LocalCapacityTest, MedianOfTheLastEightFigures) {
    for (double figure : {0.5, 0.6, 0.7, 0.8, 0.9, 1.0}) capacity.recordInterpreterLag(figure);
    EXPECT_DOUBLE_EQ(capacity.medians().at(Kind::interpreter), 0.75);
    for (double figure : {20.0, 20.0, 20.0}) capacity.recordInterpreterLag(figure);  // the 0.5 drops out
    // Of nine figures eight are kept, 0.6 to 1.0 and three 20s, so the median is (0.9 + 1.0) / 2 =
    // 0.95; with the 0.5 it would be 0.9.
    EXPECT_DOUBLE_EQ(capacity.medians().at(Kind::interpreter), 0.95);
    EXPECT_EQ(capacity.verdict(), std::nullopt);
}

TEST_F(LocalCapacityTest, ReportsOutsideTheirBoundsAreDropped) {
    // Five rounds would be enough for a verdict if a report got through. The values 1.99, 39 and
    // 0.99 lie just under the 2, 40 and 1 that the next test has accepted.
    for (int i = 0; i < 5; ++i) {
        capacity.recordRecognition(10, 1.99);
        capacity.recordRecognition(0, 10);
        capacity.recordAnswer(39, 10);
        capacity.recordAnswer(100, 0);
        capacity.recordVoice(10, 0.99, 1.05);
        capacity.recordVoice(10, 2, 0);
        capacity.recordVoice(10, 2, std::numeric_limits<double>::infinity());
        capacity.recordVoice(0, 2, 1.05);
        capacity.recordInterpreterLag(-0.1);
    }
    EXPECT_TRUE(capacity.medians().empty());
    // Nothing was recorded, so memory pressure does not count either.
    capacity.recordMemoryPressure(true);
    EXPECT_EQ(capacity.verdict(), std::nullopt);
}

TEST_F(LocalCapacityTest, FiguresOfEachReport) {
    for (int i = 0; i < 5; ++i) {
        capacity.recordVoice(1, 1, 2.1);   // faster speech: 1 / (1 × 2.1 / 1.05)
        capacity.recordAnswer(40, 2);      // 20 characters per second
        capacity.recordRecognition(1, 2);  // 0.5 s per audio second
        capacity.recordInterpreterLag(0);
    }
    auto medians = capacity.medians();
    EXPECT_DOUBLE_EQ(medians.at(Kind::voice), 0.5);
    EXPECT_DOUBLE_EQ(medians.at(Kind::translation), 20);
    EXPECT_DOUBLE_EQ(medians.at(Kind::recognition), 0.5);
    EXPECT_DOUBLE_EQ(medians.at(Kind::interpreter), 0);
    // Translation is a speed, so here a low figure is the bad one: 20 is already a strain, while
    // 0.5 for voice and recognition is not.
    EXPECT_EQ(capacity.verdict(), (CapacityStrain{Kind::translation, 20}));
}

TEST_F(LocalCapacityTest, PrecedenceOfStrains) {
    auto fill = [&](Kind kind) {
        for (int i = 0; i < 5; ++i) {
            switch (kind) {
                case Kind::translation:
                    capacity.recordAnswer(40, 4);
                    break;  // 10 chars/s
                case Kind::voice:
                    capacity.recordVoice(2, 1, 1.05);
                    break;  // 2.0
                case Kind::recognition:
                    capacity.recordRecognition(20, 10);
                    break;  // 2.0
                case Kind::interpreter:
                    capacity.recordInterpreterLag(9);
                    break;
                case Kind::memory:
                    capacity.recordMemoryPressure(true);
                    break;
            }
        }
    };
    // Ordered from weakest to strongest. Nothing is reset in between, so the earlier strains are
    // still present when the next one takes over. The memory figure counts events; the others are
    // medians.
    const std::pair<Kind, double> steps[] = {
        {Kind::translation, 10}, {Kind::voice, 2}, {Kind::recognition, 2}, {Kind::interpreter, 9}, {Kind::memory, 5}};
    std::vector<Kind> expected;
    for (const auto& [kind, figure] : steps) {
        fill(kind);
        expected.push_back(kind);
        EXPECT_EQ(capacity.verdict(), (CapacityStrain{kind, figure}));
    }
    std::vector<Kind> reported;
    for (const auto& strain : strains) reported.push_back(strain.task);
    EXPECT_EQ(reported, expected);  // each change of task reported once
}

TEST_F(LocalCapacityTest, HandlerFiresOncePerStrainUntilClearedOrReset) {
    recognitions(5, 1.0);
    recognitions(1, 3.0);  // same task, new figure
    EXPECT_EQ(strains.size(), 1u);

    // Eight figures of 0.1 push out the six older ones. With no strain left the remembered verdict
    // is cleared, and the return counts as new.
    recognitions(8, 0.1);  // the strain goes away
    recognitions(8, 1.0);  // and comes back
    EXPECT_EQ(strains.size(), 2u);

    capacity.reset(Kind::voice);  // another task: the verdict stays remembered
    recognitions(1, 1.0);
    EXPECT_EQ(strains.size(), 2u);

    capacity.reset(Kind::recognition);
    EXPECT_EQ(capacity.verdict(), std::nullopt);
    EXPECT_EQ(strains.size(), 2u);  // a reset calls nothing
    recognitions(5, 1.0);
    EXPECT_EQ(strains.size(), 3u);

    EXPECT_EQ(capacity.verdict(), (CapacityStrain{Kind::recognition, 1.0}));  // verdict() remembers nothing
    capacity.reset();
    recognitions(5, 1.0);
    EXPECT_EQ(strains.size(), 4u);
}

TEST_F(LocalCapacityTest, MemoryPressureCountsOnlyAfterRecentLocalUse) {
    capacity.recordInterpreterLag(1);
    capacity.recordMemoryPressure(false);
    capacity.recordMemoryPressure(false);
    EXPECT_EQ(capacity.verdict(), std::nullopt);
    // Three events with false make a strain; further down, a single one with true does.
    capacity.recordMemoryPressure(false);
    EXPECT_EQ(capacity.verdict(), (CapacityStrain{Kind::memory, 3}));

    // Events older than 600 seconds drop out of the judgement.
    clock.advance(601s);
    // Renews the last local use, without which the next event would be ignored, and finds no
    // strain, which clears the remembered verdict, so memory is reported a second time.
    capacity.recordInterpreterLag(1);
    EXPECT_EQ(capacity.verdict(), std::nullopt);
    capacity.recordMemoryPressure(true);
    EXPECT_EQ(capacity.verdict(), (CapacityStrain{Kind::memory, 1}));
    EXPECT_EQ(strains, (std::vector<CapacityStrain>{{Kind::memory, 3}, {Kind::memory, 1}}));

    capacity.reset(Kind::memory);
    EXPECT_EQ(capacity.verdict(), std::nullopt);

    // 600 seconds after the last use, an event is not recorded, and it clears the remembered verdict.
    capacity.reset();
    recognitions(5, 1.0);
    EXPECT_EQ(strains.size(), 3u);
    // Exactly 600 seconds is already too late for the event, yet the recognition figures do not
    // expire with it.
    clock.advance(600s);
    capacity.recordMemoryPressure(true);
    EXPECT_EQ(capacity.verdict(), (CapacityStrain{Kind::recognition, 1.0}));
    recognitions(1, 1.0);
    EXPECT_EQ(strains.size(), 4u);  // the same strain fires again
}

TEST_F(LocalCapacityTest, MeasuringWorkNeverCountsAsStrain) {
    capacity.recordInterpreterLag(1);
    // Still one second inside the window, so the memory event below would count if it were not
    // made while measuring.
    clock.advance(599s);
    LocalCapacity::withMeasuring(true, [&] {
        EXPECT_TRUE(LocalCapacity::measuring());
        recognitions(5, 9.0);
        // Work spawned from the check carries the flag.
        Task<void>::spawn([&] { capacity.recordAnswer(100, 100); }).get();
        capacity.recordMemoryPressure(true);
    });
    EXPECT_FALSE(LocalCapacity::measuring());
    EXPECT_EQ(capacity.medians().count(Kind::recognition), 0u);
    EXPECT_EQ(capacity.verdict(), std::nullopt);
    // The check's reports did not move the last local use either: memory pressure no longer counts.
    clock.advance(2s);
    capacity.recordMemoryPressure(true);
    EXPECT_EQ(capacity.verdict(), std::nullopt);

    // A report from elsewhere counts while a check runs.
    std::promise<void> checkRunning, checkMayEnd;
    // The flag belongs to the work that runs the check, not to the object. The two promises make
    // sure this thread reports while the other is still inside withMeasuring.
    std::thread check([&] {
        LocalCapacity::withMeasuring(true, [&] {
            checkRunning.set_value();
            checkMayEnd.get_future().wait();
        });
    });
    checkRunning.get_future().wait();
    recognitions(5, 9.0);
    checkMayEnd.set_value();
    check.join();
    EXPECT_EQ(capacity.verdict(), (CapacityStrain{Kind::recognition, 9.0}));
}

TEST_F(LocalCapacityTest, HandlerRunsOutsideTheLock) {
    std::vector<std::optional<CapacityStrain>> seen;
    // The handler calls back into the same object and removes itself while running. Under a held
    // non-recursive lock, verdict() would never return.
    capacity.setOnStrain([&](const CapacityStrain&) {
        seen.push_back(capacity.verdict());
        capacity.setOnStrain(nullptr);
    });
    recognitions(5, 1.0);
    EXPECT_EQ(seen, (std::vector<std::optional<CapacityStrain>>{CapacityStrain{Kind::recognition, 1.0}}));
    EXPECT_FALSE(capacity.onStrain());
}

TEST(LocalCapacity, SharedIsOneInstance) { EXPECT_EQ(&LocalCapacity::shared(), &LocalCapacity::shared()); }

}  // namespace
}  // namespace tolvex
