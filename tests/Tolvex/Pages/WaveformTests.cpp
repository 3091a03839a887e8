/*
 * Checks the waveform strip of a recording, first through its static rules for bar count, played
 * bars and bar heights, then through a live widget that is clicked and painted. The static tests
 * need no widget, while the last two build one whose width fixes the bars and the click fractions.
 * The painting test relies on the first two rules, since a strip 66 wide has 11 bars and progress
 * decides the colour of each.
 */
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Pages/Waveform.hpp"

namespace tolvex {
namespace {

TEST(WaveformTest, CountsBarsByWidth) {
    // One bar takes 6 units of width, rounded down, with at least 10 bars: 65 / 6 gives 10, 66 / 6
    // gives 11, and 59 / 6 gives 9, which is raised to 10.
    const std::pair<double, int> cases[] = {{300, 50}, {59, 10}, {65, 10}, {66, 11}, {20, 10}, {0, 10}};
    for (const auto& [width, bars] : cases) EXPECT_EQ(Waveform::barCount(width), bars) << width;
}

TEST(WaveformTest, MarksPlayedBars) {
    struct Case {
        double progress;
        int marked;  // bars 0 … marked-1 of 10
    };
    // A bar is marked when progress is strictly greater than bar / 10, so 0.5 leaves bar 5
    // unmarked while 0.0001 already marks bar 0.
    const Case cases[] = {{0.5, 5}, {0.1, 1}, {0.0001, 1}, {0, 0}, {1, 10}};
    for (const auto& c : cases)
        for (int bar = 0; bar < 10; ++bar)
            EXPECT_EQ(Waveform::marked(c.progress, bar, 10), bar < c.marked) << c.progress << " bar " << bar;
}

TEST(WaveformTest, HeightsComeFromTheSeedsHash) {
    // 64-bit FNV-1a of the seed and the bar's digits, modulo 75, as hundredths above a quarter.
    struct Case {
        const char* seed;
        int bar;
        double height;
    };
    const Case cases[] = {{"a.m4a", 0, 0.70}, {"a.m4a", 12, 0.78}, {"", 7, 0.96}, {"1766000000000.m4a", 3, 0.81}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Waveform::height(c.seed, c.bar), c.height) << c.seed << c.bar;
    // A remainder of 0 to 74 gives 0.25 to 0.99.
    for (int bar = 0; bar < 200; ++bar) {
        const double height = Waveform::height("b.m4a", bar);
        EXPECT_GE(height, 0.25);
        EXPECT_LE(height, 0.99);
    }
}

TEST(WaveformTest, ClicksSeekToTheFraction) {
    Waveform waveform;
    waveform.resize(300, 22);
    std::vector<double> seeks;
    waveform.seek = [&](double fraction) { seeks.push_back(fraction); };
    // On a strip 300 wide, 150 gives 0.5 and 400 is held to 1.
    for (const int x : {0, 150, 400}) QTest::mouseClick(&waveform, Qt::LeftButton, {}, QPoint(x, 11));
    QTest::mouseClick(&waveform, Qt::RightButton, {}, QPoint(30, 11));
    EXPECT_EQ(seeks, (std::vector<double>{0, 0.5, 1}));
}

TEST(WaveformTest, PaintsPlayedBarsInTheMarkColour) {
    Waveform waveform;
    waveform.resize(66, 22);
    waveform.setSeed("a.m4a");
    waveform.setProgress(0.5);
    QImage image(waveform.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren leaves out the window background, so the gaps stay transparent.
    waveform.render(&image, {}, {}, QWidget::DrawChildren);
    const QColor mark = kit::resolve(A::mark, &waveform);
    const QColor unplayed = kit::resolve(A::muted.opacity(0.45), &waveform);
    // The middle column of each bar, at the strip's middle height where every bar is drawn.
    for (int bar = 0; bar < 11; ++bar) {
        const QColor painted = image.pixelColor(bar * 6 + 1, 11);
        const QColor wanted = bar < 6 ? mark : unplayed;  // 0.5 > 5/11, not > 6/11
        // The small tolerances absorb rounding of premultiplied colours.
        EXPECT_NEAR(painted.alpha(), wanted.alpha(), 2) << "bar " << bar;
        EXPECT_NEAR(painted.red(), wanted.red(), 3) << "bar " << bar;
        EXPECT_NEAR(painted.blue(), wanted.blue(), 3) << "bar " << bar;
        EXPECT_EQ(image.pixelColor(bar * 6 + 4, 11).alpha(), 0) << "gap after bar " << bar;
    }
}

}  // namespace
}  // namespace tolvex
