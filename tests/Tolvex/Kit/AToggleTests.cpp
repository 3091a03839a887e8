/*
 * Drives a labelled on/off toggle and a row of segments with simulated clicks, then checks the
 * bound value, the painted pixels and what the accessibility interface reports. The controls work
 * on a test's own variable through the Binding that bound() builds, so a click writes to that
 * variable and a test can also change it behind the control's back. The segment tests share a
 * fixture that logs each write as well, which tells a repeated write of the same value from no
 * write.
 */
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kit/A/ASeg.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::light;
using test::near;
using test::painted;

class AToggles : public test::KitFixture {};

// Scales the alpha the colour already has instead of replacing it, so a token at alpha 0.5 faded
// by 0.4 ends at 0.2.
QColor fadedColour(QColor colour, double opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

// Both lambdas hold a reference to the value, and the setter also keeps the raw log pointer, so
// the variable and the log must outlive the control that takes the binding. The setter logs
// without comparing old and new, so writing an equal value still adds an entry.
template <class T>
Binding<T> bound(T& value, std::vector<T>* writes = nullptr) {
    return {[&value] { return value; },
            [&value, writes](const T& next) {
                value = next;
                if (writes != nullptr) writes->push_back(next);
            }};
}

// What a screen reader hears of the switch: a check box, checked or not, with no value text of its own.
bool readsChecked(QWidget* widget) {
    // Asks for the interface on each call, so the state returned is the one at that moment and can
    // be compared before and after a click.
    auto* read = QAccessible::queryAccessibleInterface(widget);
    EXPECT_EQ(read->role(), QAccessible::CheckBox);
    EXPECT_TRUE(read->state().checkable);
    EXPECT_EQ(read->text(QAccessible::Value), "");
    return read->state().checked;
}

// The same click is sent to the label and to the track; the value moves only for the track, and a
// second click there takes it back to false. The width is label, then a gap of 8, then the 38 of
// the track, which holds only after adjustSize().
TEST_F(AToggles, OnlyTheSwitchFlipsTheValueAndItReadsCheckedWhileOn) {
    bool on = false;
    AToggle toggle("Start with the computer", bound(on));
    toggle.adjustSize();
    toggle.show();
    auto* track = toggle.toggleSwitch();
    EXPECT_EQ(track->size(), QSize(38, 22));
    EXPECT_EQ(toggle.width(), toggle.label()->width() + 8 + 38);
    EXPECT_FALSE(readsChecked(track));
    QTest::mouseClick(toggle.label(), Qt::LeftButton, {}, toggle.label()->rect().center());
    EXPECT_FALSE(on);
    QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(19, 11));
    EXPECT_TRUE(on);
    EXPECT_TRUE(readsChecked(track));
    EXPECT_DOUBLE_EQ(track->knob(), 1);
    QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(19, 11));
    EXPECT_FALSE(on);
    EXPECT_FALSE(readsChecked(track));
}

// The track is 22 high and the knob keeps 2 free on each side, so the knob is 18 across and its
// centre lies 2 + 9 = 11 from the end. Off, it covers about 2 to 20 and x = 33 shows bare track;
// on, it covers about 18 to 36 and x = 5 does.
TEST_F(AToggles, TheKnobSitsTwoInsideTheEndOfItsValue) {
    for (const bool on : {false, true}) {
        bool value = on;
        AToggleSwitch track(bound(value));
        track.resize(38, 22);
        const auto image = painted(track);
        // The knob's centre is 11 from its end; the track shows at the other end.
        const int knobX = on ? 38 - 11 : 11;
        const int trackX = on ? 5 : 38 - 5;
        EXPECT_TRUE(near(image.pixelColor(knobX, 11), light(on ? A::onAccent : A::muted))) << on;
        EXPECT_TRUE(near(image.pixelColor(trackX, 11), light(on ? A::accent : A::soft2))) << on;
    }
}

TEST_F(AToggles, ADisabledToggleDimsOnlyItsSwitchAndIgnoresClicks) {
    bool on = true;
    auto* label = new KitLabel("Sounds");
    label->setColour(A::fg);
    AToggle toggle(label, bound(on));
    toggle.adjustSize();
    toggle.show();
    // Grabbed while the toggle is still enabled, as the reference for the exact comparison below:
    // disabling must not change a single pixel of the label.
    const auto before = painted(*label);
    toggle.setEnabled(false);
    QTest::mouseClick(toggle.toggleSwitch(), Qt::LeftButton, {}, QPoint(19, 11));
    EXPECT_TRUE(on);
    EXPECT_EQ(painted(*label), before);
    EXPECT_TRUE(near(painted(*toggle.toggleSwitch()).pixelColor(5, 11), fadedColour(light(A::accent), 0.45), 3));
}

// The variable is changed directly and no refresh is called, so painting itself has to read the
// binding again. The knob is then at 1 at once, not on its way there.
TEST_F(AToggles, AValueChangedByTheCallerShowsAtOnce) {
    bool on = false;
    AToggleSwitch track(bound(on));
    track.resize(38, 22);
    on = true;
    const auto image = painted(track);
    EXPECT_TRUE(near(image.pixelColor(38 - 11, 11), light(A::onAccent)));
    EXPECT_DOUBLE_EQ(track.knob(), 1);
}

enum class Mode { listen, speak, both };

class Segments : public test::KitFixture {
protected:
    // The last argument holds the values whose segments are disabled, here only Mode::both. The
    // binding gets the write log too, so each click that counts leaves an entry.
    Segments() : seg(bound(mode, &writes), items(), "seg", {Mode::both}) {
        seg.adjustSize();
        seg.show();
    }

    static std::vector<ASegItem<Mode>> items() {
        return {{Mode::listen, "Слушать", "mic"}, {Mode::speak, "Speak", std::nullopt}, {Mode::both, "両方", "globe"}};
    }

    // Finds a segment by its object name, the title behind a fixed prefix. The result is null when
    // no title matches, and just one of the segments when titles repeat.
    ASegment* segment(const std::string& title) {
        return seg.findChild<ASegment*>(QString::fromStdString("segment:" + title));
    }

    void click(ASegment* target) { QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center()); }

    // The order of these members matters: seg is built from references to mode and writes, so both
    // must be declared before it. They are also destroyed after it.
    Mode mode = Mode::listen;
    std::vector<Mode> writes;
    ASeg<Mode> seg;
};

// Two clicks must leave two equal entries in the log; a check of mode alone could not tell the
// second write from none.
TEST_F(Segments, AClickWritesItsValueAgainEvenWhenChosen) {
    ASSERT_NE(segment("Speak"), nullptr);
    click(segment("Speak"));
    click(segment("Speak"));
    EXPECT_EQ(writes, (std::vector<Mode>{Mode::speak, Mode::speak}));
    EXPECT_TRUE(segment("Speak")->selected());
    EXPECT_FALSE(segment("Слушать")->selected());
    // A screen reader hears radio buttons, the chosen one checked and selected.
    QAccessibleInterface* chosen = QAccessible::queryAccessibleInterface(segment("Speak"));
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(segment("Слушать"));
    EXPECT_EQ(chosen->role(), QAccessible::RadioButton);
    EXPECT_TRUE(chosen->state().checked);
    EXPECT_TRUE(chosen->state().selected);
    EXPECT_FALSE(other->state().checked);
    EXPECT_FALSE(other->state().selected);
}

// The groove reads as a group named by its caller and never as focused itself: while it holds the keyboard, the
// chosen segment is the focused one, and the first enabled one when none is chosen.
TEST_F(Segments, TheGrooveIsANamedGroupWhoseCurrentSegmentHasTheReadersFocus) {
    seg.setAccessibleName("Mode");
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&seg);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name).toStdString(), "Mode");
    const auto focused = [&](const std::string& title) {
        return QAccessible::queryAccessibleInterface(segment(title))->state().focused;
    };
    EXPECT_FALSE(focused("Слушать"));
    seg.window()->activateWindow();
    seg.setFocus();
    // Window activation may arrive later through the event loop, so the test waits for the focus
    // before it reads any state that depends on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seg.hasFocus(); }));
    EXPECT_FALSE(group->state().focused);
    EXPECT_TRUE(focused("Слушать"));
    EXPECT_FALSE(focused("Speak"));
    mode = Mode::speak;
    seg.refresh();
    EXPECT_TRUE(focused("Speak"));
    EXPECT_FALSE(focused("Слушать"));
    // No segment has the value 7, and refresh() is not called: the focused state is worked out
    // from the binding when it is asked for, and falls back to the first enabled segment.
    mode = static_cast<Mode>(7);
    EXPECT_TRUE(focused("Слушать"));
}

// A disabled segment can still be the selected one when the value comes from outside. The last
// click, on an enabled segment, shows that the fixture does log writes, so the empty log before it
// means something.
TEST_F(Segments, DisabledSegmentsIgnoreClicksAndDimEvenWhenSelected) {
    click(segment("両方"));
    EXPECT_TRUE(writes.empty());
    mode = Mode::both;
    seg.refresh();
    auto* both = segment("両方");
    click(both);
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(both->selected());
    // Selected and disabled: the segOn capsule at 0.45.
    EXPECT_TRUE(near(painted(*both).pixelColor(both->width() / 2, 2), fadedColour(light(A::segOn), 0.45), 3));
    click(segment("Слушать"));
    EXPECT_EQ(writes, std::vector<Mode>{Mode::listen});
}

// The groove's 32 is a segment of 26 with 3 above and 3 below, which is why the first segment
// starts at (3, 3).
TEST_F(Segments, SizesFollowLabelsInAThirtyTwoHighGroove) {
    EXPECT_EQ(seg.height(), 32);
    for (auto* each : seg.segments()) EXPECT_EQ(each->height(), 26);
    // Without an icon the title stands alone; a segment is only as wide as its label.
    EXPECT_LT(segment("Speak")->width(), segment("Слушать")->width());
    // QRect::right() is left + width - 1, so the + 1 here means that the two segments touch with
    // no gap between them.
    EXPECT_EQ(segment("Speak")->geometry().left(), segment("Слушать")->geometry().right() + 1);
    EXPECT_EQ(segment("Слушать")->geometry().topLeft(), QPoint(3, 3));
    // A selection that matches nothing highlights no segment.
    mode = Mode(42);
    seg.refresh();
    for (auto* each : seg.segments()) EXPECT_FALSE(each->selected());
}

TEST_F(Segments, EqualTitlesShareTheirAnchor) {
    int value = 0;
    // The values 0 and 1 keep the two segments apart; the shared title gives both the same object
    // name, so a lookup by name has to expect more than one result.
    ASeg<int> twins(bound(value), {{0, "Same", {}}, {1, "Same", {}}}, "seg");
    EXPECT_EQ(twins.findChildren<ASegment*>("segment:Same").size(), 2);
}

}  // namespace
}  // namespace tolvex
