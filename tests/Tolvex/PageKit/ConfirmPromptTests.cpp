/*
 * Puts real prompts on screen and answers them from code, to check when a question appears, what
 * form it takes and whether its action runs. Each test hands whenAlertShown an answer before it
 * raises the question, then runs the event loop until a flag, an item or a callback shows that the
 * answer has arrived. A counter or list filled by the action tells a yes from a no, since the flag
 * clears after both.
 */
#include <QAbstractButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "PageKit/ConfirmPrompt.hpp"
#include "support/AlertDriver.hpp"

namespace tolvex::test {
namespace {

const ConfirmTexts texts{"Delete the session?", "It cannot be brought back.", "Delete", "Cancel"};

enum class Over { nothing, hiddenWindow, window, toolWindow };

// Answers the next prompt with its first button (yes) or its cancel, noting whether it came as a sheet.
void answerNext(bool yes, std::optional<bool>& sheet) {
    // The lambda runs after this function has returned, so it copies yes; sheet is held by
    // reference and must outlive the prompt.
    whenAlertShown([yes, &sheet](DialogPanel& panel) {
        sheet = !panel.isModal();
        EXPECT_EQ(panel.alert()->messageText, texts.title);
        EXPECT_EQ(panel.alert()->informativeText, texts.text);
        // The checks below index both buttons. A failed assertion leaves only this lambda, so
        // nothing is clicked and the caller's wait runs out.
        ASSERT_EQ(panel.alert()->buttons.size(), 2u);
        EXPECT_TRUE(panel.alert()->buttons[0].hasDestructiveAction);
        EXPECT_FALSE(panel.alert()->buttons[1].hasDestructiveAction);
        panel.findChild<QAbstractButton*>(QString("dialog.button.%1").arg(yes ? 0 : 1))->click();
    });
}

TEST(ConfirmPrompt, TheFlagAsksOverTheRightWindowAndActsOnlyOnYes) {
    struct Row {
        const char* name;
        Over over;
        bool yes;
        bool sheet;
    };
    const std::vector<Row> rows{{"no window, yes", Over::nothing, true, false},
                                {"hidden window, cancel", Over::hiddenWindow, false, false},
                                {"window, yes", Over::window, true, true},
                                {"window, cancel", Over::window, false, true},
                                {"tool window, yes", Over::toolWindow, true, false}};
    for (const Row& row : rows) {
        // Lives for one row, so no window of an earlier row is left to ask over.
        std::unique_ptr<QWidget> window;
        if (row.over != Over::nothing) {
            window = std::make_unique<QWidget>(nullptr, row.over == Over::toolWindow ? Qt::Tool : Qt::Window);
            window->resize(400, 300);
            if (row.over != Over::hiddenWindow) {
                window->show();
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << row.name;
            }
        }
        int performed = 0;
        ConfirmFlag flag(texts, [&] { ++performed; });
        std::optional<bool> sheet;
        answerNext(row.yes, sheet);
        flag.set(true);
        flag.set(true);  // already set: no second prompt
        // Tests that the optional is still empty, not that it holds false: the answering lambda
        // must not have run before set returned.
        EXPECT_FALSE(sheet) << row.name << ": asked inside the change";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !flag.value(); })) << row.name;
        // An empty optional equals neither true nor false, so a prompt that never came fails here
        // too.
        EXPECT_EQ(sheet, row.sheet) << row.name;
        EXPECT_EQ(performed, row.yes ? 1 : 0) << row.name;
    }
}

// Every destructive question (a session, a model, the history) starts on Cancel: a hurried Return keeps the data.
TEST(ConfirmPrompt, AReturnAtOnceAnswersNo) {
    int performed = 0;
    ConfirmFlag flag(texts, [&] { ++performed; });
    whenAlertShown([](DialogPanel& panel) { QTest::keyClick(panel.focusWidget(), Qt::Key_Return); });
    flag.set(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !flag.value(); }));
    EXPECT_EQ(performed, 0);
}

// A question whose action loses nothing is drawn as a plain one and starts on its action.
TEST(ConfirmPrompt, ANonDestructiveQuestionIsPlainAndStartsOnItsAction) {
    ConfirmTexts plain = texts;
    plain.destructive = false;
    // Empty until the callback runs, which keeps "not answered yet" apart from a no.
    std::optional<bool> answered;
    whenAlertShown([](DialogPanel& panel) {
        EXPECT_FALSE(panel.alert()->buttons[0].hasDestructiveAction);
        QTest::keyClick(panel.focusWidget(), Qt::Key_Return);
    });
    ConfirmPrompt::ask(plain, [&](bool yes) { answered = yes; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }));
    EXPECT_EQ(answered, true);
}

TEST(ConfirmPrompt, TheItemActsOnTheValueHeldWhenItAsked) {
    std::vector<std::string> performed;
    ConfirmItem<std::string> item(texts, [&](const std::string& value) { performed.push_back(value); });
    std::optional<bool> sheet;
    whenAlertShown([&item](DialogPanel& panel) {
        // Changes the item while its question is open; the action must still receive "first".
        item.set("changed meanwhile");
        panel.findChild<QAbstractButton*>("dialog.button.0")->click();
    });
    item.set("first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !performed.empty(); }));
    EXPECT_EQ(performed, std::vector<std::string>{"first"});
    // The value set during the prompt is gone as well: the answer empties the item.
    EXPECT_FALSE(item.value());

    answerNext(false, sheet);
    item.set("second");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item.value(); }));
    // Still the one entry from the yes above, so the cancel added nothing.
    EXPECT_EQ(performed.size(), 1u);
}

}  // namespace
}  // namespace tolvex::test
