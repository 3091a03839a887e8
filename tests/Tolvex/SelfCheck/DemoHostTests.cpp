/*
 * Checks a window with labelled rows above a text editor: its layout, its colours, that typed text
 * is left alone, and when it counts as being in front. The comeForward and inFront callbacks are
 * members that take the host itself as their argument. The last test swaps the process-wide
 * TextSystem::system and has to put it back for the tests after it.
 */
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "OtherApps/TextSystem.hpp"
#include "SelfCheck/DemoHost.hpp"

namespace tolvex {
namespace {

TEST(DemoHost, RowsTakeFortyTwoPointsEachAndTheEditorTheRest) {
    for (const int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        std::vector<DemoHost::Row> rows;
        for (int row = 0; row < count; ++row) rows.emplace_back("To", "someone " + std::to_string(row));
        const DemoHost host("Message", rows, QSize(680, 330), std::nullopt);
        EXPECT_EQ(host.window().windowTitle(), "Message");
        EXPECT_FALSE(host.window().isVisible());
        EXPECT_EQ(host.window().size(), QSize(680, 330));
        // With 3 rows the editor starts at 126 and is 330 - 126 = 204 high. The window was never
        // shown, so the layout is already done in the constructor.
        EXPECT_EQ(host.editor().geometry(), QRect(0, 42 * count, 680, 330 - 42 * count));
    }
}

TEST(DemoHost, OnlyDarkExactlyGivesTheDarkTheme) {
    const QColor dark = QColor::fromRgbF(0.118f, 0.122f, 0.145f);
    struct Case {
        std::optional<std::string> theme;
        QColor ground;
    };
    const std::vector<Case> cases{
        {"dark", dark}, {"Dark", Qt::white}, {"light", Qt::white}, {"x", Qt::white}, {std::nullopt, Qt::white}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.theme.value_or("(none)"));
        DemoHost host("Message", {{"To", "Anna"}}, QSize(300, 200), test.theme);
        host.editor().setPlainText("Hi Anna,\nlet's meet at ten if that's fine with you.");
        host.window().show();
        // The samples avoid the text: (150, 170) lies below its two lines, and (150, 195) in the
        // bottom strip where a horizontal scroll bar would be.
        const QImage picture = host.window().grab().toImage();
        EXPECT_EQ(picture.pixelColor(150, 170).rgb(), test.ground.rgb()) << "the editor";
        EXPECT_EQ(picture.pixelColor(5, 5).rgb(), test.ground.rgb()) << "the window";
        EXPECT_EQ(picture.pixelColor(150, 195).rgb(), test.ground.rgb()) << "the editor's foot, without scroll bars";
        EXPECT_EQ(DemoHost::ground(host.dark()).rgb(), test.ground.rgb());
    }
}

TEST(DemoHost, TypedQuotesAndDashesStayAsTyped) {
    DemoHost host("Message", {}, QSize(400, 200), std::nullopt);
    host.comeForward(host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window()));
    host.editor().setFocus();
    // Straight quotes, a double hyphen, an apostrophe and a misspelt word are what an editor with
    // automatic corrections would change.
    QTest::keyClicks(&host.editor(), "\"teh\" -- it's");
    EXPECT_EQ(host.editor().toPlainText().toStdString(), "\"teh\" -- it's");
}

TEST(DemoHost, InFrontOnlyWhileTheDesktopsFrontWindowIsOurs) {
    const TextSystemCalls kept = TextSystem::system;
    DemoHost host("Message", {}, QSize(400, 200), std::nullopt);
    pid_t front = getpid();
    // The lambda reads `front` by reference, so assigning to the variable changes the next answer.
    TextSystem::system.frontmostPid = [&] { return std::optional<pid_t>(front); };
    EXPECT_FALSE(host.inFront(host)) << "not shown yet";
    host.comeForward(host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window()));
    EXPECT_TRUE(host.inFront(host));
    // Any pid but our own will do. The window is still the active one for Qt, so only the
    // desktop's answer can turn the result.
    front = getpid() + 1;
    EXPECT_FALSE(host.inFront(host));
    // Not knowing the front process counts as not being in front.
    TextSystem::system.frontmostPid = [] { return std::optional<pid_t>(); };
    EXPECT_FALSE(host.inFront(host));
    TextSystem::system = kept;
}

}  // namespace
}  // namespace tolvex
