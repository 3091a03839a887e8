/*
 * Drives AAlert and aRename with key and mouse events and checks answers, focus, layout, colours
 * and what a screen reader gets. runModal() blocks, so a test first hands whenShown() a lambda,
 * then runs the alert; the lambda acts on the open panel and has to end it for the call to return.
 * What the lambda sees is carried out through captured locals and checked afterwards. An answer is
 * 1000 plus the button's index in the list, so the third button gives 1002. A sheet instead
 * returns at once and answers through a callback.
 */
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Kit/A/AAlert.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/Style/A.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/AlertDriver.hpp"
#include "support/qt/AccessibleHeadings.hpp"

namespace tolvex {
namespace {

using test::near;

class Alerts : public test::KitFixture {
protected:
    // Ended panels are deleted later: they go before the next test.
    ~Alerts() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Has to be called before the alert opens. The act runs while runModal() is still on the
    // stack, so it may capture the test's locals by reference.
    static void whenShown(std::function<void(DialogPanel& panel)> act) { test::whenAlertShown(std::move(act)); }

    // The index is the button's place in AAlert::buttons, which the panel puts in the object name,
    // and not its place on the row, which runs the other way. An index without a button gives
    // null.
    static AButton* button(DialogPanel& panel, int index) {
        return panel.findChild<AButton*>(QString("dialog.button.%1").arg(index));
    }
};

TEST_F(Alerts, KeysAnswerByButtonsAndCancelTitle) {
    struct Case {
        std::vector<std::string> buttons;
        std::optional<std::string> cancelTitle;
        Qt::Key key;
        int answer;
    };
    // Return and the keypad's Enter take the first button, whatever the cancel title. Escape takes
    // the button whose title equals cancelTitle, or the last one if none does: "Z" matches nothing
    // among A, B and C, so C answers with 1002. Without buttons the default OK is both first and
    // last, hence 1000 for either key.
    const Case cases[] = {
        {{}, {}, Qt::Key_Escape, 1000},
        {{}, {}, Qt::Key_Return, 1000},
        {{"A", "B", "C"}, {}, Qt::Key_Return, 1000},
        {{"A", "B", "C"}, {}, Qt::Key_Escape, 1002},
        {{"A", "B", "C"}, "A", Qt::Key_Escape, 1000},
        {{"A", "B", "C"}, "B", Qt::Key_Escape, 1001},
        {{"A", "B", "C"}, "Z", Qt::Key_Escape, 1002},
        {{"Удалить", "Отмена"}, "Отмена", Qt::Key_Enter, 1000},
    };
    for (const auto& entry : cases) {
        AAlert alert;
        alert.messageText = "Delete the session?";
        for (const auto& title : entry.buttons) alert.buttons.push_back({title});
        alert.cancelTitle = entry.cancelTitle;
        // The key goes to the panel and not to the focused button, so it is the panel's own key
        // handling that answers.
        whenShown([key = entry.key](DialogPanel& panel) { QTest::keyClick(&panel, key); });
        EXPECT_EQ(alert.runModal(), entry.answer) << entry.buttons.size() << int(entry.key);
        // A finished alert lets go of its panel, which is itself deleted only later.
        EXPECT_EQ(alert.panel(), nullptr);
    }
}

// Every button can be chosen from the keyboard: the focus starts on the first (at the trailing end), Tab and the
// arrows move it along the row and round, Return presses the focused button and Escape still the cancel one.
TEST_F(Alerts, TheKeyboardReachesEveryButton) {
    struct Case {
        std::vector<Qt::Key> keys;
        int answer;
    };
    // Left and Up step to the next index and wrap: three Lefts over three buttons go 0, 1, 2, 0,
    // so Return gives 1000. Tab follows the row from left to right, where the indexes fall: from 0
    // it wraps to 2 and then reaches 1, so two Tabs give 1001, as does a single Backtab.
    const Case cases[] = {
        {{Qt::Key_Return}, 1000},
        {{Qt::Key_Left, Qt::Key_Return}, 1001},
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Space}, 1002},
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Return}, 1000},
        {{Qt::Key_Left, Qt::Key_Right, Qt::Key_Return}, 1000},
        {{Qt::Key_Up, Qt::Key_Enter}, 1001},
        {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, 1001},
        {{Qt::Key_Backtab, Qt::Key_Return}, 1001},
        {{Qt::Key_Left, Qt::Key_Escape}, 1002},
    };
    for (const auto& entry : cases) {
        AAlert alert;
        alert.messageText = "Save the changes?";
        alert.buttons = {{"Save"}, {"Don't Save"}, {"Cancel"}};
        alert.cancelTitle = "Cancel";
        whenShown([keys = entry.keys](DialogPanel& panel) {
            for (const Qt::Key key : keys) {
                // An earlier key may have ended the alert. The hidden panel still exists at this
                // point, so it can be asked, and the remaining keys are dropped.
                if (!panel.isVisible()) return;
                // The focus is read anew for each key, since the key before may have moved it.
                QTest::keyClick(panel.focusWidget() ? panel.focusWidget() : &panel, key);
            }
        });
        EXPECT_EQ(alert.runModal(), entry.answer) << entry.keys.size() << " keys, first " << int(entry.keys.front());
    }
}

// A question whose first button erases starts on Cancel: Return at once, or a Return that no button takes, keeps
// what it would erase; the user moves to the destructive button to choose it.
TEST_F(Alerts, ADestructiveFirstButtonIsChosenOnlyByMovingToIt) {
    struct Case {
        bool destructive;
        std::vector<Qt::Key> keysToFocus;  // sent to the focused button
        bool returnToPanel;                // then a Return straight to the panel
        int answer;
    };
    // Erase is index 0 and Cancel index 1. With the destructive flag the focus starts on Cancel,
    // so Return gives 1001; Erase lies to its right, one Right or Tab away, and then gives 1000.
    // The last two rows ask the same question without the flag, and the first button is the
    // default again.
    const Case cases[] = {
        {true, {Qt::Key_Return}, false, 1001},
        {true, {}, true, 1001},
        {true, {Qt::Key_Right, Qt::Key_Return}, false, 1000},
        {true, {Qt::Key_Tab, Qt::Key_Space}, false, 1000},
        {false, {Qt::Key_Return}, false, 1000},
        {false, {}, true, 1000},
    };
    for (const auto& entry : cases) {
        AAlert alert;
        alert.messageText = "Erase everything?";
        alert.buttons = {{"Erase everything", entry.destructive}, {"Cancel"}};
        alert.cancelTitle = "Cancel";
        // Points into a panel that is deleted later, so it has to be read before the deferred
        // deletions are sent.
        QWidget* startedOn = nullptr;
        whenShown([&entry, &startedOn](DialogPanel& panel) {
            startedOn = panel.focusWidget();
            for (const Qt::Key key : entry.keysToFocus) {
                if (panel.isVisible()) QTest::keyClick(panel.focusWidget(), key);
            }
            // Sent to the panel, this Return passes by the focused button. In the destructive case
            // the panel may ignore it or cancel: either way the alert ends with 1001, and what is
            // ruled out is 1000.
            if (entry.returnToPanel && panel.isVisible()) QTest::keyClick(&panel, Qt::Key_Return);
            // An alert that is still open is cancelled, as the user would.
            if (panel.isVisible()) QTest::keyClick(&panel, Qt::Key_Escape);
        });
        EXPECT_EQ(alert.runModal(), entry.answer) << entry.destructive << " " << entry.keysToFocus.size();
        ASSERT_NE(startedOn, nullptr);
        EXPECT_EQ(startedOn->objectName().toStdString(), entry.destructive ? "dialog.button.1" : "dialog.button.0");
    }
}

// The dialog itself is named by its question and described by its message.
TEST_F(Alerts, AScreenReaderNamesTheDialogByItsQuestion) {
    AAlert alert;
    alert.messageText = "Удалить модель «Qwen2.5»?";
    alert.informativeText = "Its files are removed.";
    QString name;
    QString description;
    QAccessible::Role role = QAccessible::NoRole;
    whenShown([&](DialogPanel& panel) {
        // The interface belongs to the live panel, so the texts and the role are copied out before
        // Escape ends the alert.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&panel);
        name = reader->text(QAccessible::Name);
        description = reader->text(QAccessible::Description);
        role = reader->role();
        QTest::keyClick(&panel, Qt::Key_Escape);
    });
    alert.runModal();
    EXPECT_EQ(name.toStdString(), "Удалить модель «Qwen2.5»?");
    EXPECT_EQ(description.toStdString(), "Its files are removed.");
    EXPECT_EQ(role, QAccessible::Dialog);
}

TEST_F(Alerts, WithoutButtonsItShowsOneOK) {
    AAlert alert;
    whenShown([](DialogPanel& panel) {
        ASSERT_NE(button(panel, 0), nullptr);
        EXPECT_EQ(button(panel, 0)->label().title, "OK");
        QTest::mouseClick(button(panel, 0), Qt::LeftButton);
    });
    EXPECT_EQ(alert.runModal(), 1000);
    // The default button is written into the alert's own list, which was empty before the run.
    ASSERT_EQ(alert.buttons.size(), 1u);
    EXPECT_EQ(alert.buttons[0].title, "OK");
}

// A screen reader reads the alert's title as its heading, and its message as plain text.
TEST_F(Alerts, TheTitleReadsAsTheHeading) {
    AAlert alert;
    alert.messageText = "Удалить сессию?";
    alert.informativeText = "It cannot be undone.";
    QStringList headings;
    whenShown([&headings](DialogPanel& panel) {
        headings = test::accessibleHeadings(panel);
        QTest::keyClick(&panel, Qt::Key_Escape);
    });
    alert.runModal();
    // A list of exactly one entry also shows that the message is not taken for a heading.
    EXPECT_EQ(headings, QStringList{"Удалить сессию?"});
}

TEST_F(Alerts, ButtonsReadFromLastToFirstAndStyleByRole) {
    AAlert alert;
    alert.buttons = {{"Save"}, {"Delete", true}, {"Cancel"}};
    whenShown([](DialogPanel& panel) {
        EXPECT_EQ(panel.width(), 420);
        EXPECT_GE(panel.height(), 120);
        auto* first = button(panel, 0);
        auto* second = button(panel, 1);
        auto* third = button(panel, 2);
        // A larger x means further right: index 0 stands at the trailing end and the last index
        // leads the row.
        EXPECT_GT(first->x(), second->x());
        EXPECT_GT(second->x(), third->x());
        // The style follows the role: primary for the first button, danger for a destructive one,
        // secondary for the other.
        EXPECT_EQ(first->buttonStyle().kind, AButtonStyle::Kind::primary);
        EXPECT_EQ(second->buttonStyle().kind, AButtonStyle::Kind::danger);
        EXPECT_EQ(third->buttonStyle().kind, AButtonStyle::Kind::secondary);
        QTest::mouseClick(second, Qt::LeftButton);
    });
    EXPECT_EQ(alert.runModal(), 1001);
}

TEST_F(Alerts, ADisabledButtonCannotBePressedButEscapeStillCancels) {
    AAlert alert;
    // The second value marks a button destructive, the third enabled. No cancel title is given, so
    // Escape falls to the last button, Stop, and answers 1001 although Stop is disabled.
    alert.buttons = {{"Go"}, {"Stop", false, false}};
    whenShown([](DialogPanel& panel) {
        QTest::mouseClick(button(panel, 1), Qt::LeftButton);
        // The click and Escape would both answer 1001, so only the panel still being open shows
        // that the click did nothing.
        EXPECT_TRUE(panel.isVisible());
        QTest::keyClick(&panel, Qt::Key_Escape);
    });
    EXPECT_EQ(alert.runModal(), 1001);
}

TEST_F(Alerts, ABlankFieldHoldsBackTheFirstButtonAndTheFieldKeepsItsSpaces) {
    AAlert alert;
    alert.messageText = "Rename";
    alert.field = " \t ";
    alert.fieldPrompt = "Name";
    alert.buttons = {{"Save"}, {"Cancel"}};
    whenShown([](DialogPanel& panel) {
        auto* field = panel.findChild<QLineEdit*>("dialog.field");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->placeholderText(), "Name");
        EXPECT_FALSE(button(panel, 0)->isEnabled());
        // Return in the field and a click on the button are separate ways to the first answer, and
        // a blank field has to hold back both.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::mouseClick(button(panel, 0), Qt::LeftButton);
        EXPECT_TRUE(panel.isVisible());
        // The cursor goes to the end so that what is typed follows the blanks, as the final text
        // expects.
        field->setCursorPosition(int(field->text().size()));
        // The text is briefly " \t x" and then blank again, so the button has to follow every edit
        // and not stay enabled after the first letter.
        QTest::keyClicks(field, "x");
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_FALSE(button(panel, 0)->isEnabled());
        field->insert("Ёж 🦔 ");
        EXPECT_TRUE(button(panel, 0)->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(alert.runModal(), 1000);
    // The alert hands the text back untrimmed, the three blanks in front and the one behind
    // included; aRename does its own trimming.
    EXPECT_EQ(alert.field, " \t Ёж 🦔 ");
}

TEST_F(Alerts, TheSheetAnswersOnceAfterLeavingTheScreenAndBeforeTheWindowIsActive) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The alert has to live on after beginSheetModal() returns, until the answer comes.
    auto alert = std::make_shared<AAlert>();
    alert->buttons = {{"Keep"}, {"Discard", true}};
    int calls = 0;
    int answer = 0;
    // Both flags start as the opposite of what is expected, so a callback that never ran fails the
    // checks too.
    bool panelVisible = true;
    bool windowActive = true;
    // Filled only after the sheet has opened, yet the callback may read it, since the answer comes
    // with the later click. It turns null if the panel is deleted.
    QPointer<DialogPanel> shown;
    alert->beginSheetModal(&window, [&](int given) {
        ++calls;
        answer = given;
        panelVisible = shown != nullptr && shown->isVisible();
        windowActive = window.isActiveWindow();
    });
    shown = alert->panel();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(AAlert::showing(&window));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->isModal());
    // Activation arrives later from the window system. Without this wait the main window could
    // still be active at the click, and windowActive would say nothing about the order of events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isActiveWindow(); }));
    QTest::mouseClick(button(*shown, 1), Qt::LeftButton);
    QTest::keyClick(shown, Qt::Key_Escape);  // after the end: nothing
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, 1001);
    EXPECT_FALSE(panelVisible);
    EXPECT_FALSE(windowActive);
    EXPECT_FALSE(AAlert::showing(&window));
    // The window does become active again, but only after the callback has run.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The app's quit closes every window, an alert's panel too: that is no answer, neither the cancel button's nor any
// other, whether the alert runs modally or over a window; while Escape still cancels.
TEST_F(Alerts, TheAppsQuitEndsAnAlertWithoutAnAnswer) {
    // As in the app, which lives on in the tray, the last window closed is no quit of its own.
    QApplication::setQuitOnLastWindowClosed(false);
    QWidget window;
    window.resize(800, 600);
    window.show();
    AAlert modal;
    modal.buttons = {{"OK"}, {"Ask Again"}};
    auto sheet = std::make_shared<AAlert>();
    sheet->buttons = {{"Keep"}, {"Discard"}};
    std::vector<int> answers;
    // The quit comes while the app's own loop runs, as it does in the app.
    QTimer::singleShot(0, [&] {
        // The sheet opens first because runModal() holds this function until its alert ends; one
        // quit then meets both alerts.
        sheet->beginSheetModal(&window, [&](int answer) { answers.push_back(answer); });
        test::whenAlertShown([](DialogPanel&) { QCoreApplication::quit(); });
        answers.push_back(modal.runModal());
    });
    QApplication::exec();
    // Two entries mean that each alert reported once. Had the closing counted as cancelling, 1001
    // would stand here, the last button of either alert.
    EXPECT_EQ(answers, (std::vector<int>{AAlert::noAnswer, AAlert::noAnswer}));
    EXPECT_EQ(modal.panel(), nullptr);
    EXPECT_EQ(sheet->panel(), nullptr);

    // Once the quit has passed, Escape answers as before.
    AAlert later;
    later.buttons = {{"OK"}, {"Ask Again"}};
    whenShown([](DialogPanel& panel) { QTest::keyClick(&panel, Qt::Key_Escape); });
    EXPECT_EQ(later.runModal(), 1001);
    // This setting belongs to the whole application, so Qt's default is put back for the tests
    // that follow.
    QApplication::setQuitOnLastWindowClosed(true);
}

TEST_F(Alerts, WithoutWindowOrScreenItSitsAboveTheCentreOfTheDefaultRectangle) {
    for (const double h : {120.0, 200.0, 331.0}) {
        // The result is the panel's top left corner. The default rectangle's centre is at 600,
        // 400: x is 600 - 210 = 390, and a height of 120 gives y = 400 - 60 - 64 = 276.
        EXPECT_EQ(AAlert::placement({420, h}, std::nullopt), QPointF(390, 400 - h / 2 - 64));
    }
    // The centre is 600, 300, so the centred top would be 300 - 100 = 200, and the lift takes it
    // to 160. That lift of 40 is 8 percent of the height 500, the same share as 64 of 800.
    EXPECT_EQ(AAlert::placement({420, 200}, QRectF(100, 50, 1000, 500)), QPointF(390, 200 - 40));
}

TEST_F(Alerts, WarningsAndCriticalAlertsShowTheIconOnItsDisc) {
    struct Case {
        AAlert::Style style;
        std::optional<DynColor> disc;
    };
    for (const auto& entry : {Case{AAlert::Style::critical, A::badBg}, Case{AAlert::Style::warning, A::warnBg},
                              Case{AAlert::Style::informational, std::nullopt}}) {
        AAlert alert;
        alert.alertStyle = entry.style;
        alert.messageText = "Title";
        QColor pixel;
        whenShown([&pixel](DialogPanel& panel) {
            // Just inside the disc's left edge, level with its centre: 20 in from the card and 17 down.
            pixel = panel.grab().toImage().pixelColor(22, 37);
            QTest::keyClick(&panel, Qt::Key_Escape);
        });
        alert.runModal();
        // An informational alert has no disc, so the card's own colour is expected; blending it
        // over itself below gives the same colour whatever its alpha.
        const QColor expected = resolve(entry.disc.value_or(A::pop), Appearance::light, Skin::aurora);
        const QColor under = resolve(A::pop, Appearance::light, Skin::aurora);
        // The disc's tint lies over the card.
        const double a = expected.alphaF();
        // Per channel, a tint of 1.0 at alpha 0.2 over a card of 0.5 gives 0.2 + 0.4 = 0.6. The
        // alpha kept is the card's.
        const QColor blended = QColor::fromRgbF(float(expected.redF() * a + under.redF() * (1 - a)),
                                                float(expected.greenF() * a + under.greenF() * (1 - a)),
                                                float(expected.blueF() * a + under.blueF() * (1 - a)), under.alphaF());
        EXPECT_TRUE(near(pixel, blended, 4)) << int(entry.style) << " " << pixel.name(QColor::HexArgb).toStdString();
    }
}

TEST_F(Alerts, RenameTrimsIgnoresBlankAndCancelAndAlwaysLowersTheFlag) {
    struct Case {
        std::string typed;
        bool save;
        std::vector<std::string> performed;
    };
    // An empty list means the action must not run. The blank name is tried with Return, which the
    // alert holds back, so that case ends by the Escape below, like the one that is not saved.
    const Case cases[] = {
        {"  Встреча 会議 🙂 \t", true, {"Встреча 会議 🙂"}},
        {"   ", true, {}},
        {"Kept", false, {}},
    };
    for (const auto& entry : cases) {
        bool presented = true;
        std::vector<std::string> performed;
        // The flag is passed as a getter and a setter. The call returns before any alert is up,
        // which is why the lambda can still be registered after it.
        aRename(nullptr, {[&] { return presented; }, [&](const bool& value) { presented = value; }}, "Rename", "Old",
                "Name", "Save", "Cancel", [&](const std::string& name) { performed.push_back(name); });
        EXPECT_EQ(AAlert::showing(nullptr), false);
        whenShown([&entry](DialogPanel& panel) {
            auto* field = panel.findChild<QLineEdit*>("dialog.field");
            EXPECT_EQ(field->text(), "Old");
            field->selectAll();
            field->insert(QString::fromStdString(entry.typed));
            if (entry.save) QTest::keyClick(field, Qt::Key_Return);
            if (panel.isVisible()) QTest::keyClick(&panel, Qt::Key_Escape);
        });
        // The lowered flag is the only sign that the rename is over. The name is compared right
        // after, so the action has to have run by the time the flag is seen down.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !presented; }, 10000)) << entry.typed;
        EXPECT_EQ(performed, entry.performed) << entry.typed;
    }
}

}  // namespace
}  // namespace tolvex
