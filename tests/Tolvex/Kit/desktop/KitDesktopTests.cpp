// The kit on a private X desktop with a window manager (openbox), as a user's desktop runs it: what offscreen Qt
// cannot show (pointer grabs and replayed presses across windows, a compositor's selection, the accessibility
// bridge). One desktop, window manager and QApplication (on xcb) for the whole run.
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/DS/DSSegmented.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Popups/APopupList.hpp"
#include "Kit/Style/Compositor.hpp"
#include "Kit/Style/Motion.hpp"
#include "Platform/ProcessInfo.hpp"
#include "Tolvex/Kit/HeldValue.hpp"
#include "support/ChildProcess.hpp"
#include "support/qt/OpenboxDesktop.hpp"
#include "support/qt/XView.hpp"

namespace tolvex::test {

OpenboxDesktop* openbox = nullptr;  // made in main

namespace {

// A window that openbox manages and has given the focus, with a select whose list the tests open and, above it where
// the list does not cover them, the controls a press outside the list should reach.
class PopupListOnTheDesktop : public testing::Test {
protected:
    PopupListOnTheDesktop() {
        kit::setAnimationsEnabled(false);
        column_ = new QVBoxLayout(&window_);
        select_ = new DSSelect<int>(choice_.binding(), {DSOption<int>::item(1, "One"), DSOption<int>::item(2, "Two")},
                                    DSSize::md);
    }

    ~PopupListOnTheDesktop() override {
        if (auto* list = QApplication::activePopupWidget()) list->close();
        QApplication::processEvents();
    }

    template <class W>
    W* add(W* control) {
        column_->addWidget(control);
        return control;
    }

    void show() {
        column_->addWidget(select_);
        window_.setGeometry(100, 100, 320, 400);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        ASSERT_TRUE(QTest::qWaitFor([&] { return display_.inputFocus() == window_.winId(); }, 5000));
    }

    static QPoint centre(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    // Opens the select's list with a click, as a person does, and waits until it is on the screen with its grab.
    void openList() {
        display_.click(centre(select_));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QApplication::activePopupWidget()));
        QTest::qWait(200);
    }

    QWidget window_;
    QVBoxLayout* column_;
    Held<int> choice_{1};
    DSSelect<int>* select_;
    XView display_;
};

// One press and release on a control of the window while the list is open close the list without a pick and reach
// the control at once: no second click is needed.
TEST_F(PopupListOnTheDesktop, OnePressOutsideTheListReachesTheControlUnderThePointer) {
    int clicks = 0;
    auto* button = add(new QPushButton("Other"));
    auto* kitButton = add(new AButton("Kit button", {}));
    for (QAbstractButton* counted : {static_cast<QAbstractButton*>(button), static_cast<QAbstractButton*>(kitButton)})
        QObject::connect(counted, &QAbstractButton::clicked, [&] { ++clicks; });
    bool on = false;
    auto* onOff = add(new DSSwitch({[&] { return on; }, [&](const bool& value) { on = value; }}));
    double level = 0;
    auto* slider = add(new DSSlider({[&] { return level; }, [&](const double& value) { level = value; }}, {0, 1}));
    show();

    struct Case {
        const char* name;
        QWidget* control;
        std::function<bool()> reached;
    };
    const Case cases[] = {
        {"push button", button, [&] { return clicks == 1; }},
        {"kit button", kitButton, [&] { return clicks == 1; }},
        {"switch", onOff, [&] { return on; }},
        {"slider", slider, [&] { return level > 0.4 && level < 0.6; }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clicks = 0;
        openList();
        display_.click(centre(test.control));
        EXPECT_TRUE(QTest::qWaitFor(test.reached, 3000));
        QTest::qWait(100);
        EXPECT_TRUE(test.reached()) << "reached more than once";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(APopupList::openOwner(), nullptr);
        EXPECT_EQ(choice_.writes, 0) << "something was picked";
    }
}

// Lets the button go as soon as an open list's window takes in a press, before the list has handled it: the X server
// still addresses the release to the list's window, whose grab has not ended, and the app reads it only once the list
// has closed, as when the app is busy at the moment a person lets go.
class ReleaseWhileThePressIsTakenIn : public QObject {
public:
    explicit ReleaseWhileThePressIsTakenIn(const XView& display) : display_(display) { qApp->installEventFilter(this); }
    ~ReleaseWhileThePressIsTakenIn() override {
        qApp->removeEventFilter(this);
        if (!released_) display_.release();  // no button stays down for what follows
    }
    ReleaseWhileThePressIsTakenIn(const ReleaseWhileThePressIsTakenIn&) = delete;
    ReleaseWhileThePressIsTakenIn& operator=(const ReleaseWhileThePressIsTakenIn&) = delete;

    bool released() const { return released_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QWidget* list = QApplication::activePopupWidget();
        if (!released_ && event->type() == QEvent::MouseButtonPress && list && watched == list->windowHandle()) {
            display_.release();
            released_ = true;
        }
        return false;
    }

private:
    const XView& display_;
    bool released_ = false;
};

// A settings page as the app shows one: a scrolled column with a row of selects, a row of pill check boxes and a
// switch row. Round after round a select's list is open and the click that closes it lands on another select, a pill
// or the switch; each such click reaches its control once and leaves nothing held down, whether its release comes at
// once or while the app is still taking in the press.
TEST(PopupListOnASettingsPage, EveryClickThatClosesAListReachesTheControlUnderIt) {
    kit::setAnimationsEnabled(false);
    QScrollArea page;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addSpacing(200);  // scrolled away above the controls

    std::vector<Held<int>> choices(3, Held<int>{1});
    std::vector<DSSelect<int>*> selects;
    auto* selectRow = new QHBoxLayout;
    for (auto& choice : choices) {
        selects.push_back(new DSSelect<int>(
            choice.binding(), {DSOption<int>::item(1, "One"), DSOption<int>::item(2, "Two")}, DSSize::sm));
        selectRow->addWidget(selects.back());
    }
    std::vector<Held<bool>> pillValues(4, Held<bool>{false});
    std::vector<DSToggle*> pills;
    auto* pillRow = new QHBoxLayout;
    for (auto& value : pillValues) {
        pills.push_back(new DSToggle(DSCheckboxStyle{}, value.binding(), "Pill"));
        pillRow->addWidget(pills.back());
    }
    Held<bool> switchValue{false};
    auto* switchRow = new DSToggle(DSSwitchStyle{}, switchValue.binding(), "Sound");
    column->addLayout(pillRow);
    column->addWidget(switchRow);
    column->addLayout(selectRow);
    column->addSpacing(400);  // room for a list below the selects
    page.setWidget(content);
    page.setWidgetResizable(true);
    page.setGeometry(100, 100, 420, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.verticalScrollBar()->setValue(120);
    XView display;
    ASSERT_EQ(pills.front()->form(), DSToggle::Form::pill);
    auto* switchOnly = switchRow->findChild<DSSwitch*>();
    ASSERT_NE(switchOnly, nullptr);

    const auto centre = [](QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); };
    const auto listOpen = [] { return QApplication::activePopupWidget() != nullptr; };
    struct Click {
        const char* name;
        std::function<void(QPoint)> at;
    };
    const Click clicks[] = {
        {"at once", [&](QPoint at) { display.click(at); }},
        {"released while the press is taken in",
         [&](QPoint at) {
             ReleaseWhileThePressIsTakenIn releasing(display);
             display.press(at);
             EXPECT_TRUE(QTest::qWaitFor([&] { return releasing.released(); }, 3000));
         }},
    };
    int round = 0;
    const Click* click = nullptr;
    const auto clickAndSee = [&](QWidget* control, const std::function<bool()>& reached) {
        if (!listOpen()) {
            auto opener = std::size_t(round) % selects.size();
            if (selects[opener] == control) opener = (opener + 1) % selects.size();
            display.click(centre(selects[opener]));
            ASSERT_TRUE(QTest::qWaitFor(listOpen, 5000));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(QApplication::activePopupWidget()));
            QTest::qWait(100);
        }
        click->at(centre(control));
        EXPECT_TRUE(QTest::qWaitFor(reached, 3000)) << "round " << round;
        QTest::qWait(50);
        EXPECT_TRUE(reached()) << "round " << round << ": reached more than once";
        ++round;
    };
    for (int pass = 0; pass < 6; ++pass) {
        click = &clicks[pass % 2];
        SCOPED_TRACE(click->name);
        for (std::size_t index = 0; index < pills.size(); ++index) {
            const bool was = pillValues[index].value;
            clickAndSee(pills[index], [&, index, was] {
                return pillValues[index].value != was && pillValues[index].writes > 0 && !pills[index]->isDown();
            });
            EXPECT_FALSE(pills[index]->isDown()) << "the pill is left pressed";
        }
        const bool was = switchValue.value;
        clickAndSee(switchOnly, [&] { return switchValue.value != was; });
        for (auto* select : selects) {
            const QPointer<QWidget> closing = QApplication::activePopupWidget();
            clickAndSee(select, [&, closing] {
                return listOpen() && QApplication::activePopupWidget() != closing && !select->isDown();
            });
        }
    }
    for (const auto& choice : choices) EXPECT_EQ(choice.writes, 0) << "something was picked";
}

// What the popup probe prints when run on the desktop with this environment; its exit status must be 0.
std::string probeReport(std::map<std::string, std::string> environment) {
    const auto output = openbox->desktop().folder() / "probe.log";
    environment["QT_QPA_PLATFORM"] = "xcb";
    ChildProcess probe(platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_popup_probe",
                       std::vector<std::string>{}, {environment, output});
    const int status = probe.wait();
    std::ifstream file(output);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(status, 0) << text.str() << openbox->desktop().logs();
    return text.str();
}

// With the accessibility bridge on (offscreen Qt has none), a highlight moved by a key is announced as the row that
// took the focus and the selection.
TEST(PopupListDesktop, AMovedHighlightIsAnnouncedToAssistiveTools) {
    const auto report = probeReport({{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
    EXPECT_NE(report.find("heard: focus=Русский selection=Русский\n"), std::string::npos) << report;
}

// The changes of checked state told to a screen reader while this lives: the widget and whether it reads checked
// then. Qt tells the listener in place of the accessibility bridge.
class HeardChecks {
public:
    using Heard = std::multiset<std::pair<QObject*, bool>>;

    HeardChecks() {
        listening() = this;
        QAccessible::installUpdateHandler(&HeardChecks::hear);
    }
    ~HeardChecks() {
        QAccessible::installUpdateHandler(nullptr);
        listening() = nullptr;
    }
    HeardChecks(const HeardChecks&) = delete;
    HeardChecks& operator=(const HeardChecks&) = delete;

    // What was heard since the last call.
    Heard take() { return std::exchange(heard_, {}); }

private:
    static HeardChecks*& listening() {
        static HeardChecks* one = nullptr;
        return one;
    }
    static void hear(QAccessibleEvent* event) {
        if (event->type() != QAccessible::StateChanged) return;
        if (!static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked) return;
        listening()->heard_.emplace(event->object(), event->accessibleInterface()->state().checked);
    }

    Heard heard_;
};

// A screen reader is told of the segment left and of the one chosen, whether a click or a key chose it, and of
// nothing when the click is on the segment already chosen.
TEST(SegmentsOnTheDesktop, AReaderHearsEachSegmentWhoseChoiceChanged) {
    // The bridge comes on once it has reached the accessibility bus.
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000));
    kit::setAnimationsEnabled(false);
    int value = 0;
    const Binding<int> chosen{[&] { return value; }, [&](const int& given) { value = given; }};
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* seg = new ASeg<int>(chosen, {{0, "One"}, {1, "Two"}, {2, "Three"}}, "seg");
    auto* ds = new DSSegmented<int>(chosen, {{0, "One"}, {1, "Two"}, {2, "Three"}}, DSSize::md, false);
    column->addWidget(seg);
    column->addWidget(ds);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Case {
        const char* control;
        QWidget* row;
        std::function<QWidget*(int)> segment;
    };
    const Case cases[] = {
        {"ASeg", seg, [&](int index) { return seg->segments().at(std::size_t(index)); }},
        {"DSSegmented", ds, [&](int index) { return ds->segment(index); }},
    };
    using Heard = HeardChecks::Heard;
    for (const auto& [control, row, segment] : cases) {
        SCOPED_TRACE(control);
        value = 0;
        HeardChecks reader;
        QTest::mouseClick(segment(1), Qt::LeftButton, {}, segment(1)->rect().center());
        EXPECT_EQ(reader.take(), (Heard{{segment(0), false}, {segment(1), true}}));
        QTest::mouseClick(segment(1), Qt::LeftButton, {}, segment(1)->rect().center());
        EXPECT_EQ(reader.take(), Heard{});
        QTest::keyClick(row, Qt::Key_Right);
        EXPECT_EQ(reader.take(), (Heard{{segment(1), false}, {segment(2), true}}));
    }
    // The caller's own change reaches a reader when the caller has the row show it.
    HeardChecks reader;
    value = 0;
    seg->refresh();
    EXPECT_EQ(reader.take(), (HeardChecks::Heard{{seg->segments()[2], false}, {seg->segments()[0], true}}));
}

// The compositor's selection on the desktop, owned by a window of the test's own connection: the app, on the same
// display, sees glass while it is held. The window manager is no compositor.
TEST(Compositor, GlassIsAvailableOnlyWhileTheSelectionIsHeld) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(openbox->desktop().display().c_str(), &screenNumber);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    EXPECT_FALSE(kit::compositorPresent(connection, screenNumber));
    EXPECT_FALSE(kit::glassAvailable());

    XView display;
    display.holdCompositorSelection(true);
    EXPECT_TRUE(kit::compositorPresent(connection, screenNumber));
    EXPECT_TRUE(kit::glassAvailable());
    // Another screen's selection is not this one's.
    EXPECT_FALSE(kit::compositorPresent(connection, screenNumber + 1));

    display.holdCompositorSelection(false);
    EXPECT_FALSE(kit::compositorPresent(connection, screenNumber));
    EXPECT_FALSE(kit::glassAvailable());
    xcb_disconnect(connection);
}

}  // namespace

}  // namespace tolvex::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The accessibility bridge is on, as with a screen reader running: Qt passes on what a reader is told.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    tolvex::test::openbox = new tolvex::test::OpenboxDesktop;
    testing::AddGlobalTestEnvironment(tolvex::test::openbox);
    return RUN_ALL_TESTS();
}
