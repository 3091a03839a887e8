/*
 * Drives the kit's controls from the keyboard in a shown, active window. A test adds controls to
 * the fixture's window, shows it, gives one the focus and sends keys, then reads the focus widget,
 * a painted pixel or the Held value bound to the control. The window must be active before the
 * focus is set, because Qt reports a focus widget only in an active window. The ring test runs
 * over a table of control families, each with its own way to make a control and find its ring; the
 * other tests build the controls they need.
 */
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSIconButton.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/DS/DSSegmented.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/Kit/HeldValue.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::Held;
using test::near;

// A shown, active window that lays out the controls made into it, one under the other.
class KeyboardTest : public test::KitFixture {
protected:
    KeyboardTest() {
        auto* column = new QVBoxLayout(&window_);
        // The margin leaves a strip with no control in it, which the ring test clicks at (1, 1).
        column->setContentsMargins(10, 10, 10, 10);
    }

    ~KeyboardTest() override {
        // A test that stops early can leave a popup open, and an open popup would catch the input
        // of the next test.
        if (auto* popup = QApplication::activePopupWidget()) popup->close();
        // Pending events are handled while window_ still exists; it is destroyed after this body.
        QApplication::processEvents();
    }

    template <class W>
    W* add(W* control) {
        // The layout makes the control a child of window_, which then owns it. The control comes
        // back with its own type, so it can be made, added and kept in one expression.
        window_.layout()->addWidget(control);
        // A child added to a window already on show stays hidden until it is shown itself, and
        // some tests add after show().
        control->show();
        return control;
    }

    void show() {
        window_.show();
        QApplication::setActiveWindow(&window_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    // A key as a person types it: to the focused widget of the window, else the window.
    void type(Qt::Key key) {
        // A focused widget in another window, such as a popup, is passed over, so keys meant for a
        // popup have to be sent to it directly.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == &window_ ? focused : &window_, key);
    }

    QWidget window_;
};

// Each control family with a pixel on its focus ring: the middle of the top edge of its shape, one pixel in.
struct Family {
    const char* name;
    // Only makes the control; the caller adds it to a window, which takes ownership.
    std::function<QWidget*()> make;
    // Fits a control whose shape fills its whole area. A family whose ring goes around a part of
    // it gives its own function.
    std::function<QPoint(QWidget*)> ringSpot = [](QWidget* control) { return QPoint(control->width() / 2, 1); };
};

std::vector<DSOption<int>> numbers() { return {DSOption<int>::item(1, "One"), DSOption<int>::item(2, "Two")}; }

std::vector<Family> families() {
    // Static because each binding keeps a pointer to its Held and the controls live on after this
    // function returns. Controls that share one of these also share its value.
    static Held<bool> off;
    static Held<int> choice{1};
    static Held<double> level{0.5};
    return {
        {"AButton", [] { return new AButton("Secondary", {AButtonStyle::Kind::secondary}); }},
        {"AChip",
         [] {
             return new AChip({{}, "Chip"}, AButtonStyle::Size::m, false, false);
         }},
        {"AIconButton", [] { return new AIconButton("close", 14, {}); }},
        {"ADropdown", [] { return new ADropdown<int>(choice.binding(), numbers(), std::nullopt, "Number"); }},
        {"AMenu", [] { return new AMenu([] { return std::vector<AMenuEntry>{}; }, new KitLabel("Menu")); }},
        {"AToggleSwitch", [] { return new AToggleSwitch(off.binding()); }},
        {"ASeg",
         [] {
             return new ASeg<int>(choice.binding(), {{1, "One", std::nullopt}, {2, "Two", std::nullopt}}, "seg");
         }},
        {"DSButton",
         [] {
             return new DSButton({DSVariant::secondary, DSSize::md, false}, "Secondary");
         }},
        {"DSIconButton",
         [] {
             return new DSIconButton({28, false}, "plus");
         }},
        {"DSLink", [] { return new DSLink({SkinField::muted}, "More"); }},
        {"DSSelect", [] { return new DSSelect<int>(choice.binding(), numbers(), DSSize::md); }},
        {"DSSwitch", [] { return new DSSwitch(off.binding()); }},
        {"DSSegmented",
         [] {
             return new DSSegmented<int>(choice.binding(), {{1, "One", {}, {}}, {2, "Two", {}, {}}}, DSSize::md, false);
         }},
        {"DSToggle check box", [] { return new DSToggle(DSCheckboxStyle{}, off.binding(), "Check"); },
         [](QWidget* control) {
             // The form follows the current skin, so the spot is worked out anew at each call and
             // not once per family.
             if (static_cast<DSToggle*>(control)->form() == DSToggle::Form::pill)
                 return QPoint(control->width() / 2, 1);
             const double side = kit::metrics::dsCheckboxSide;
             // The box stands at the leading edge, centred in the height; the spot is the middle
             // of its top edge, one row in.
             return QPoint(int(side / 2), int((control->height() - side) / 2) + 1);
         }},
        // The row's ring goes around its switch.
        {"DSToggle switch row", [] { return new DSToggle(DSSwitchStyle{}, off.binding(), "Row"); },
         [](QWidget* control) {
             // Geometry is relative to the parent, so this rectangle is already in the row's
             // coordinates.
             const QRect part = control->findChild<DSSwitch*>()->geometry();
             return QPoint(part.center().x(), part.top() + 1);
         }},
        {"DSSlider",
         [] {
             return new DSSlider(level.binding(), {0, 1});
         },
         [](QWidget* control) {
             // Has to match the knob the slider gets by default, since none is passed above.
             const double knob = 16;
             // The knob's left edge. At a width of 216 and the level of 0.5 it is 200 × 0.5 = 100,
             // which puts the spot at x = 108, one pixel above the knob.
             const double left = DSSlider::travel(control->width(), knob) * DSSlider::fraction(level.value, {0, 1});
             // The ring goes around the knob.
             return QPoint(int(left + knob / 2), int(control->height() / 2.0 - knob / 2) - 1);
         }},
        {"KeysTextLink", [] { return new KeysTextLink("settings", 13, A::muted); }},
    };
}

// Tab brings every control its ring, in every skin and appearance; the same control without the focus has none, and
// a press of the mouse hides it until the next key.
TEST_F(KeyboardTest, TheFocusedControlDrawsItsRing) {
    // Each family is copied, because the table returned by families() is gone once the loop that
    // fills this list ends.
    std::vector<std::pair<Family, QWidget*>> shown;
    for (const auto& family : families()) shown.emplace_back(family, add(family.make()));
    show();
    for (const Skin skin : Skins::allCases) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            Skins::setCurrent(skin);
            ThemeHub::shared().setAppearance(appearance);
            // Lets the changes of layout that a new skin posts take effect before any spot is
            // measured.
            QApplication::processEvents();
            for (const auto& [family, control] : shown) {
                SCOPED_TRACE(std::string(family.name) + " in " + std::string(rawValue(skin)) +
                             (appearance == Appearance::dark ? " dark" : " light"));
                const QColor ring = kit::resolve(A::accent, control);
                const QPoint spot = family.ringSpot(control);
                // Clears what the control before left behind, so that no control has the focus for
                // the first sample.
                if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
                // A key that does nothing by itself. The previous round ended with a click, which
                // hides rings; after a key, a missing ring can only mean a missing focus.
                type(Qt::Key_Shift);
                // The wide tolerance makes this check stricter: even a colour within 40 of the
                // accent counts as a ring. Where a ring is expected, it has to come within 8.
                EXPECT_FALSE(near(test::painted(*control).pixelColor(spot), ring, 40))
                    << "a ring without the focus " << test::painted(*control).pixelColor(spot).name().toStdString()
                    << ring.name().toStdString();

                // The Tab before the control brings it the focus.
                QWidget* before = control->previousInFocusChain();
                before->setFocus();
                // The focus arrives by a real Tab, the way it does for a person, and not by
                // setFocus on the control.
                QTest::keyClick(before, Qt::Key_Tab);
                // Without the focus the pixel below would say nothing about the ring.
                ASSERT_TRUE(control->hasFocus());
                EXPECT_TRUE(near(test::painted(*control).pixelColor(spot), ring, 8)) << "no ring with the focus";

                // This lands in the window's empty margin. The focus stays where it was, so the
                // ring goes away because of the mouse alone.
                QTest::mouseClick(&window_, Qt::LeftButton, {}, QPoint(1, 1));
                ASSERT_TRUE(control->hasFocus()) << "a click beside it keeps the focus where it is";
                EXPECT_FALSE(near(test::painted(*control).pixelColor(spot), ring, 40)) << "a ring after a click";
            }
        }
    }
}

// Tab goes through the controls in the order they stand, switches and sliders included; a click leaves the focus.
TEST_F(KeyboardTest, TabVisitsEveryControlInOrderAndAClickDoesNotTakeTheFocus) {
    Held<bool> on;
    Held<int> choice{1};
    Held<double> level{0.5};
    // A braced list is evaluated from left to right, so the controls are added, and stand in the
    // window, in the order listed.
    const std::vector<QWidget*> order{
        add(new AButton("Go", {})),
        add(new DSSwitch(on.binding())),
        add(new DSSelect<int>(choice.binding(), numbers(), DSSize::md)),
        add(new DSSegmented<int>(choice.binding(), {{1, "One", {}, {}}, {2, "Two", {}, {}}}, DSSize::md, false)),
        add(new DSSlider(level.binding(), {0, 1})),
        add(new ASeg<int>(choice.binding(), {{1, "One", std::nullopt}, {2, "Two", std::nullopt}}, "seg")),
        add(new DSToggle(DSCheckboxStyle{}, on.binding(), "Check")),
        // A switch row is one stop, not its switch: a reader reads the row alone.
        add(new DSToggle(DSSwitchStyle{}, on.binding(), "Row")),
    };
    show();
    order.front()->setFocus();
    for (std::size_t step = 1; step <= order.size(); ++step) {
        type(Qt::Key_Tab);
        // The last step goes past the end: with eight controls, 8 % 8 is 0, the first one again.
        EXPECT_EQ(QApplication::focusWidget(), order[step % order.size()]) << "after " << step << " tabs";
    }
    // The loop ended on the first control, so going back wraps round to the last.
    type(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), order.back());
    // The switch takes the click, but the focus stays on the last control.
    QTest::mouseClick(order[1], Qt::LeftButton, {}, order[1]->rect().center());
    EXPECT_EQ(QApplication::focusWidget(), order.back());
}

// Space and Return act on whatever can be pressed or flipped.
TEST_F(KeyboardTest, SpaceAndReturnActOnButtonsSwitchesAndCheckBoxes) {
    // One value for all four controls, so each key has to flip whatever the control before it
    // left.
    Held<bool> on;
    int clicks = 0;
    auto* button = add(new AButton("Go", {}));
    auto* dsButton = add(new DSButton({DSVariant::primary, DSSize::md, false}, "Go"));
    // The casts give the list a single element type, which a braced list in a for loop needs.
    for (QAbstractButton* pressed : {static_cast<QAbstractButton*>(button), static_cast<QAbstractButton*>(dsButton)})
        QObject::connect(pressed, &QAbstractButton::clicked, [&] { ++clicks; });
    const std::vector<QWidget*> flips{
        add(new DSSwitch(on.binding())), add(new DSToggle(DSCheckboxStyle{}, on.binding(), "Check")),
        add(new DSToggle(DSSwitchStyle{}, on.binding(), "Row")), add(new AToggleSwitch(on.binding()))};
    show();
    // Key_Return is the main key and Key_Enter the one on the keypad; both have to work.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        for (QWidget* pressed : {static_cast<QWidget*>(button), static_cast<QWidget*>(dsButton)}) {
            // Counted afresh for each key, so a control that acted on both press and release would
            // show up as 2.
            clicks = 0;
            pressed->setFocus();
            type(key);
            EXPECT_EQ(clicks, 1);
        }
        for (QWidget* flipped : flips) {
            const bool was = on.value;
            flipped->setFocus();
            type(key);
            EXPECT_EQ(on.value, !was) << flipped->metaObject()->className();
        }
    }
}

// Space and Return open a select's list; Escape closes it and the keys go on from the select.
TEST_F(KeyboardTest, ASelectsListOpensAndClosesFromTheKeyboard) {
    Held<int> choice{1};
    auto* select = add(new DSSelect<int>(choice.binding(), numbers(), DSSize::md));
    show();
    select->setFocus();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        // In the second round this reaches the select only because closing the list left the focus
        // there.
        type(key);
        QWidget* list = QApplication::activePopupWidget();
        ASSERT_NE(list, nullptr) << int(key);
        // Sent to the list itself, since type() sends keys only to widgets of the test's window.
        QTest::keyClick(list, Qt::Key_Escape);
        // Lets the closing finish before the popup and the focus are checked.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(select->hasFocus());
    }
}

// The arrows move a slider by its step, within its range; a continuous slider by a twentieth of the range.
TEST_F(KeyboardTest, ArrowsMoveASliderByItsStep) {
    struct Case {
        // A step of 0 is the continuous slider, and the range runs from 0 to upper.
        double step, upper, start;
        std::vector<Qt::Key> keys;
        double end;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    };
    // Results stop at the bounds: 0.95 + 0.1 gives 1 and 0.2 − 0.5 gives 0, where 0.5 is a
    // twentieth of 10. Up and Down are not mirrored, so right to left a Right and an Up cancel
    // out.
    const Case cases[] = {
        {0.1, 1, 0.5, {Qt::Key_Right}, 0.6},
        {0.1, 1, 0.5, {Qt::Key_Up, Qt::Key_Up}, 0.7},
        {0.1, 1, 0.5, {Qt::Key_Left, Qt::Key_Down}, 0.3},
        {0.1, 1, 0.95, {Qt::Key_Right}, 1},
        {0.1, 1, 0, {Qt::Key_Left}, 0},
        {0, 10, 5, {Qt::Key_Right}, 5.5},
        {0, 10, 0.2, {Qt::Key_Left}, 0},
        // Right to left the upper end is on the left.
        {0.1, 1, 0.5, {Qt::Key_Left}, 0.6, Qt::RightToLeft},
        {0.1, 1, 0.5, {Qt::Key_Right, Qt::Key_Up}, 0.5, Qt::RightToLeft},
    };
    Held<double> level;
    auto* slider = add(new DSSlider(level.binding(), {0, 1}, 0.1));
    show();
    for (const auto& entry : cases) {
        // Set before the new slider is made and without going through a control.
        level.value = entry.start;
        // Range and step are given to the constructor, so each case needs a new slider. Deleting
        // the old one also takes it out of the window's layout; in the first round that is the one
        // made before the loop.
        delete slider;
        slider = add(new DSSlider(level.binding(), {0, entry.upper}, entry.step));
        slider->setLayoutDirection(entry.direction);
        slider->setFocus();
        for (const Qt::Key key : entry.keys) type(key);
        EXPECT_DOUBLE_EQ(level.value, entry.end) << entry.start << " step " << entry.step;
    }
}

// Left and Right choose the segment beside the chosen one on screen, mirrored in a right-to-left row; an ASeg passes
// over its disabled segments.
TEST_F(KeyboardTest, ArrowsChooseTheNeighbouringSegment) {
    // Start and end are the values of segments 0, 1 and 2, which are also their positions.
    struct Case {
        const char* name;
        Qt::LayoutDirection direction;
        int start;
        std::vector<Qt::Key> keys;
        int end;
    };
    // Right to left, segment 0 is the rightmost, so Right goes from 1 to 0 and Left from 1 to 2.
    // At either end the choice stays put and does not wrap round.
    const Case cases[] = {
        {"ds right", Qt::LeftToRight, 0, {Qt::Key_Right}, 1},
        {"ds right at the end", Qt::LeftToRight, 0, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, 2},
        {"ds left", Qt::LeftToRight, 2, {Qt::Key_Left}, 1},
        {"ds right, right to left", Qt::RightToLeft, 1, {Qt::Key_Right}, 0},
        {"ds left, right to left", Qt::RightToLeft, 1, {Qt::Key_Left}, 2},
        {"a right over the disabled", Qt::LeftToRight, 0, {Qt::Key_Right}, 2},
        {"a left, right to left, over the disabled", Qt::RightToLeft, 0, {Qt::Key_Left}, 2},
        {"a right, right to left, at the end", Qt::RightToLeft, 0, {Qt::Key_Right}, 0},
    };
    show();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The control is bound to this local, so it is deleted at the end of the round, before the
        // value goes away.
        Held<int> choice{entry.start};
        QWidget* control = nullptr;
        // The start of the name picks the kind of control, so a new DSSegmented case has to be
        // named "ds…".
        if (std::string(entry.name).starts_with("ds")) {
            control = new DSSegmented<int>(choice.binding(), {{0, "A", {}, {}}, {1, "B", {}, {}}, {2, "C", {}, {}}},
                                           DSSize::md, false);
        } else {
            // The last argument disables segment 1, so from 0 the next one that can be chosen is
            // 2.
            control = new ASeg<int>(choice.binding(), {{0, "A", {}}, {1, "B", {}}, {2, "C", {}}}, "seg", {1});
        }
        control->setLayoutDirection(entry.direction);
        add(control);
        control->setFocus();
        for (const Qt::Key key : entry.keys) type(key);
        EXPECT_EQ(choice.value, entry.end);
        delete control;
    }
}

}  // namespace
}  // namespace tolvex
