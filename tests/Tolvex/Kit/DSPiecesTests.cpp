/*
 * The tests draw small widgets into images with painted() and compare sizes, single pixels and
 * whole mirrored pictures with the colours the current skin resolves to. The skin is shared state
 * behind Skins::setCurrent, so a test whose numbers depend on it sets it before painting or
 * resolving a colour. The spinner tests switch animations on and step a manual clock, so elapsed
 * time comes from the test and not from the machine. The last test leaves widgets aside and checks
 * the shared open flag of the combo boxes, which outlives a single test.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/Callout.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/DS/DSProgressBar.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/Popups/ComboOpenState.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Text/Kbd.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/qt/ManualAnimationClock.hpp"

namespace tolvex {
namespace {

using test::near;
using test::painted;
using F = SkinField;

class DSPieces : public test::KitFixture {};

// The skin is read at the moment of the call, so this must run after any Skins::setCurrent whose
// colours are wanted.
QColor field(DynColor colour, Appearance appearance = Appearance::light) {
    return resolve(colour, appearance, Skins::current());
}

TEST_F(DSPieces, AKeyCapIsAtLeastTwentySquareAndGrowsSideways) {
    Kbd key("K");
    EXPECT_EQ(key.sizeHint(), QSize(20, 20));
    Kbd wide("Ctrl+Shift+Пробел");
    // Measured in the cap's own font, so the bounds below hold whatever font the machine has. The
    // width is the text plus 8, with one more pixel allowed for rounding a fractional advance up.
    const int text = QFontMetrics(wide.font()).horizontalAdvance("Ctrl+Shift+Пробел");
    EXPECT_GE(wide.sizeHint().width(), text + 8);
    EXPECT_LE(wide.sizeHint().width(), text + 9);
    EXPECT_EQ(wide.sizeHint().height(), 20);

    // Radius 6, or 4 in graphite: the corner pixel just inside shows the ground only in graphite.
    Skins::setCurrent(Skin::indigo);
    key.resize(key.sizeHint());
    // The centre of pixel (1, 1) lies about 6.4 from the centre of a radius 6 corner, so it is
    // mostly outside, but about 3.5 from that of a radius 4 corner, well inside.
    EXPECT_LT(painted(key).pixelColor(1, 1).alpha(), 128);
    Skins::setCurrent(Skin::graphite);
    EXPECT_GT(painted(key).pixelColor(1, 1).alpha(), 200);
}

// The width is not proportional to the size: halving 16 to 8 takes it from 2 to 1.5, not to 1.
TEST_F(DSPieces, TheSpinnersArcWidthFollowsItsSize) {
    EXPECT_EQ(Spinner(16, F::accent).lineWidth(), 2);
    EXPECT_EQ(Spinner(8, F::accent).lineWidth(), 1.5);
    EXPECT_EQ(Spinner(8, F::accent).sizeHint(), QSize(8, 8));
}

TEST_F(DSPieces, AResizeKeepsTheSpinnersRunningTurn) {
    kit::setAnimationsEnabled(true);
    // Declared before the spinner, so it is destroyed after it and the running turn never loses
    // its clock.
    test::ManualAnimationClock clock;
    Spinner spinner(16, F::accent);
    spinner.resize(16, 16);
    spinner.show();
    auto* turn = spinner.rotation();
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->state(), QAbstractAnimation::Running);
    EXPECT_EQ(turn->duration(), 800);
    // In Qt a loop count of -1 repeats until stopped, so the turn goes round every 800 ms without
    // end.
    EXPECT_EQ(turn->loopCount(), -1);
    clock.advanceBy(100);
    const int elapsed = turn->currentTime();
    EXPECT_GT(elapsed, 0);
    spinner.setSize(24);
    spinner.resize(24, 24);
    clock.advanceBy(10);
    // The same object with its time kept shows that the resize neither rebuilt nor restarted the
    // turn; a restart would show as a jump in the arc.
    EXPECT_EQ(spinner.rotation(), turn);
    EXPECT_EQ(turn->state(), QAbstractAnimation::Running);
    EXPECT_GE(turn->currentTime(), elapsed);
}

// A spinner laid out but not shown (a hidden window drawn for a picture), hidden, or in a hidden window holds its
// turn where it stands, and goes on from there once shown again.
TEST_F(DSPieces, TheSpinnersTurnRunsOnlyWhileItShows) {
    kit::setAnimationsEnabled(true);
    test::ManualAnimationClock clock;
    QWidget window;
    auto* spinner = new Spinner(16, F::accent, &window);
    spinner->resize(16, 16);
    // Drawing the window before its first show() gives the turn a chance to start wrongly, which
    // the Paused check below would catch.
    test::painted(window);
    auto* turn = spinner->rotation();
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->state(), QAbstractAnimation::Paused);
    window.show();
    EXPECT_EQ(turn->state(), QAbstractAnimation::Running);
    clock.advanceBy(100);
    const int elapsed = turn->currentTime();
    EXPECT_GT(elapsed, 0);

    // Hiding the window leaves the spinner's own hidden flag alone, while hiding the spinner
    // leaves its window up, so the two passes reach the pause by different ways. Each pass shows
    // its widget again, which leaves the turn running for the next.
    const std::pair<const char*, QWidget*> hidings[] = {{"the window", &window}, {"the spinner", spinner}};
    for (const auto& [what, hidden] : hidings) {
        SCOPED_TRACE(what);
        const int before = turn->currentTime();
        hidden->hide();
        EXPECT_EQ(turn->state(), QAbstractAnimation::Paused);
        clock.advanceBy(300);
        // The clock moved 300 ms and the turn none. Were the turn still running under a hidden
        // widget, it would be past the stored time.
        EXPECT_EQ(turn->currentTime(), before);
        hidden->show();
        EXPECT_EQ(turn->state(), QAbstractAnimation::Running);
        clock.advanceBy(100);
        EXPECT_GT(turn->currentTime(), before);
    }
    EXPECT_EQ(spinner->rotation(), turn);
}

TEST_F(DSPieces, AnAppearanceChangeRecoloursTheSpinner) {
    Spinner spinner(16, F::accent);
    spinner.resize(16, 16);
    // Nine o'clock lies on the arc when it stands still.
    const QPoint arc(1, 8);
    EXPECT_TRUE(near(painted(spinner).pixelColor(arc), field(F::accent), 24));
    ThemeHub::shared().setAppearance(Appearance::dark);
    EXPECT_TRUE(near(painted(spinner).pixelColor(arc), field(F::accent, Appearance::dark), 24));
    // Guards the check before it: if the light and dark accents were within the tolerance of 24, a
    // spinner still painted in the old colour would pass.
    EXPECT_FALSE(near(field(F::accent), field(F::accent, Appearance::dark), 24));
    // The gap at three o'clock.
    EXPECT_EQ(painted(spinner).pixelColor(15, 7).alpha(), 0);
}

TEST_F(DSPieces, TheProgressBarFillsTheClampedFraction) {
    Skins::setCurrent(Skin::indigo);
    struct Case {
        double value;
        int lastFilled;  // -1: nothing
    };
    // On a 200 pixel bar 0.25 fills 50 pixels, 0 to 49. The value 1.7 is clamped to 1 and fills up
    // to 199, and -0.5 is clamped to 0 and fills nothing.
    for (const auto& entry : {Case{-0.5, -1}, Case{0.25, 49}, Case{1.7, 199}}) {
        DSProgressBar bar(entry.value);
        bar.resize(200, 4);
        EXPECT_EQ(bar.sizeHint().height(), 4);
        const auto image = painted(bar);
        const auto accent = field(F::accent);
        // Samples keep off the end of the fill, where the edge may be rounded or blended: for 0.25
        // they are at 47 and 52. With nothing filled there is no accent to look for.
        if (entry.lastFilled >= 0) {
            EXPECT_TRUE(near(image.pixelColor(entry.lastFilled - 2, 2), accent)) << entry.value;
        }
        // A full bar has no track left to sample: 199 + 3 would lie outside the image.
        if (entry.lastFilled < 197) {
            EXPECT_TRUE(near(image.pixelColor(entry.lastFilled + 3, 2), field(DynColor(F::line).opacity(0.7))))
                << entry.value;
        }
    }
    DSProgressBar bar;
    // Setting the value later must draw like passing it to the constructor. Half of 200 is 100, so
    // pixel 96 is near the end of the fill.
    bar.setValue(0.5);
    bar.resize(200, 4);
    EXPECT_TRUE(near(painted(bar).pixelColor(96, 2), field(F::accent)));
}

// How many pixels of two images of one size differ by more than a little in some channel.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    // The bounds come from the first image alone, so the second must be at least as large.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += !near(a.pixelColor(x, y), b.pixelColor(x, y), 24);
    return count;
}

// Bars and sliders fill from the leading edge: right to left they are the left-to-right drawing mirrored.
TEST_F(DSPieces, BarsAndSlidersMirrorInARightToLeftLayout) {
    double held = 0.25;
    // Both closures refer to the local variable, which is declared first and so outlives the
    // sliders that read it.
    const Binding<double> value{[&held] { return held; }, [&held](const double& next) { held = next; }};
    // Factories and not widgets, because each kind is needed twice, once for each direction, with
    // the same content.
    const std::function<QWidget*()> makers[] = {[] { return new DSProgressBar(0.25); },
                                                [] {
                                                    return new ABar({{0.2, A::accent}, {0.1, A::danger}}, 8);
                                                },
                                                [&value] {
                                                    return new DSSlider(value, {0, 1});
                                                }};
    for (const auto& make : makers) {
        std::unique_ptr<QWidget> leftToRight(make()), rightToLeft(make());
        SCOPED_TRACE(leftToRight->metaObject()->className());
        rightToLeft->setLayoutDirection(Qt::RightToLeft);
        for (auto* widget : {leftToRight.get(), rightToLeft.get()}) widget->resize(200, widget->sizeHint().height());
        const auto drawn = painted(*leftToRight);
        const auto mirrored = drawn.mirrored(true, false);
        ASSERT_GT(differingPixels(drawn, mirrored), 100);  // a drawing that differs from its own mirror image
        // A few pixels may differ, since blended edges need not round alike when drawn from the
        // other side.
        EXPECT_LT(differingPixels(painted(*rightToLeft), mirrored), 10);
    }
}

TEST_F(DSPieces, CalloutsShowTheirTonesSymbolInTheirTonesColours) {
    struct Case {
        Callout::Tone tone;
        const char* symbol;
        SkinField colour;
    };
    const Case cases[] = {{Callout::Tone::info, "info.circle", F::accent},
                          {Callout::Tone::warning, "exclamationmark.circle", F::warning},
                          {Callout::Tone::danger, "exclamationmark.circle", F::dangerText},
                          {Callout::Tone::success, "checkmark.circle", F::success}};
    Skins::setCurrent(Skin::indigo);
    for (const auto& entry : cases) {
        // With no symbol given, the callout takes the one that belongs to its tone.
        Callout callout(entry.tone, std::nullopt, new KitLabel("Модель не найдена 模型"));
        EXPECT_EQ(callout.symbol(), entry.symbol);
        callout.resize(300, callout.sizeHint().height());
        const auto image = painted(callout);
        // Inside the border: the tone at 0.08 on a clear ground (so faint that its channels round coarsely).
        const auto ground = image.pixelColor(150, callout.height() - 4);
        const auto tone = field(entry.colour);
        // 0.08 of 255 is 20.4, so the alpha is about 20. At that alpha one step of a premultiplied
        // channel is worth about 255 / 20, or 13, once converted back, hence the tolerance of 14
        // on the colour.
        EXPECT_NEAR(ground.alpha(), 20, 1);
        EXPECT_TRUE(near(QColor(ground.red(), ground.green(), ground.blue()), tone, 14)) << entry.symbol;
    }
    // A given symbol wins over the tone's own checkmark.
    Callout custom(Callout::Tone::success, "lock.shield", new KitLabel("x"));
    EXPECT_EQ(custom.symbol(), "lock.shield");
    auto* content = custom.findChild<KitLabel*>();
    // The label was built without a font size or colour, so both come from the callout that took
    // it in.
    EXPECT_EQ(content->font().pixelSize(), 12);
    EXPECT_EQ(kit::foregroundOf(content), DynColor(F::muted));
    custom.resize(300, custom.sizeHint().height());
    // Showing the callout makes Qt carry out the layout; before that the label's geometry is not
    // settled.
    custom.show();
    EXPECT_EQ(content->geometry().left(), 10 + 12 + 8);
    // QRect::right() is the last pixel inside, hence the extra 1: the label covers 30 to 289 in a
    // width of 300.
    EXPECT_EQ(content->geometry().right(), 300 - 10 - 1);
}

TEST_F(DSPieces, TheCalloutIsRoundedBySkin) {
    // The top-leading 3 × 3 corner: a radius of 12 or 10 leaves it clear, one of 6 reaches it.
    for (const auto skin : Skins::allCases) {
        Skins::setCurrent(skin);
        Callout callout(Callout::Tone::danger, std::nullopt, new KitLabel("x"));
        callout.resize(200, 60);
        const auto image = painted(callout);
        // The centre of pixel (2, 2) is about 10.6 from the centre of a radius 10 corner, so
        // outside it, but about 4.9 from that of a radius 6 corner, so inside.
        EXPECT_EQ(image.pixelColor(2, 2).alpha() > 0, skin == Skin::graphite) << rawValue(skin);
    }
}

TEST(ComboOpenStateTests, OneInstanceThatNotifiesOnlyRealChanges) {
    auto& state = ComboOpenState::shared();
    EXPECT_EQ(&state, &ComboOpenState::shared());
    // The instance is shared by the whole process, so this relies on whatever ran earlier having
    // closed it, and the test closes it again before it ends.
    EXPECT_FALSE(state.isOpen());
    QSignalSpy changes(&state, &ComboOpenState::isOpenChanged);
    state.setOpen(false);
    EXPECT_EQ(changes.count(), 0);
    state.setOpen(true);
    state.setOpen(true);
    EXPECT_TRUE(state.isOpen());
    EXPECT_EQ(changes.count(), 1);
    state.setOpen(false);
    // Stops the test here if the second signal is absent, because the next check reads entry 1.
    // That entry's first argument is the new state.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_FALSE(changes.at(1).at(0).toBool());
}

}  // namespace
}  // namespace tolvex
