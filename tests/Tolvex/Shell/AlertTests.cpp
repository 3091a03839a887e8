#include <gtest/gtest.h>

#include "Kit/A/AButton.hpp"
#include "Shell/Alert.hpp"
#include "support/AlertDriver.hpp"

namespace tolvex {
namespace {

AButton* button(DialogPanel& panel, int index) {
    return panel.findChild<AButton*>(QString("dialog.button.%1").arg(index));
}

// A failed comparison of alerts shows their texts and buttons, not their bytes.
TEST(ShellAlert, PrintsAsItsTextsAndButtons) {
    const Alert alert{.message = "Delete the session?",
                      .informative = "Это нельзя отменить.",
                      .buttons = {{"Delete", true}, {"Cancel"}, {"Later", false, false}},
                      .warning = true};
    EXPECT_EQ(testing::PrintToString(alert), R"(warning alert "Delete the session?", "Это нельзя отменить.", buttons )"
                                             R"(["Delete" destructive, "Cancel", "Later" disabled])");
}

TEST(ShellAlert, RunsAsTheKitsAlertWithItsButtonsInOrder) {
    const Alert alert{.message = "Tolvex needs accessibility access",
                      .informative = "Доступ нужен, чтобы читать выделенный текст.",
                      .buttons = {{"OK"}, {"Ask Again", true, false}, {"Later"}},
                      .warning = true};
    AAlert::Style style{};
    test::whenAlertShown([&style](DialogPanel& panel) {
        style = panel.alert()->alertStyle;
        ASSERT_NE(button(panel, 2), nullptr);
        EXPECT_EQ(button(panel, 0)->label().title, "OK");
        EXPECT_EQ(button(panel, 1)->buttonStyle().kind, AButtonStyle::Kind::danger);
        EXPECT_FALSE(button(panel, 1)->isEnabled());
        button(panel, 1)->click();
        EXPECT_TRUE(panel.isVisible());
        button(panel, 2)->click();
    });
    EXPECT_EQ(Alert::runModal(alert), Alert::firstButton + 2);
    EXPECT_EQ(style, AAlert::Style::warning);
}

TEST(ShellAlert, EscapeAnswersTheLastButton) {
    const Alert alert{.message = "Update available", .informative = "", .buttons = {{"Install"}, {"Later"}}};
    test::whenAlertShown([](DialogPanel& panel) { panel.reject(); });
    EXPECT_EQ(Alert::runModal(alert), Alert::firstButton + 1);
}

}  // namespace
}  // namespace tolvex
