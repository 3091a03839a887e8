/*
 * Checks how a size text from an environment variable is read and how a window takes that size.
 * The reading test goes through a table of texts; the resizing ones give the window a known size
 * first, so an unchanged window shows that a switch was absent or unreadable.
 */
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

#include "SelfCheck/SnapshotSize.hpp"

namespace tolvex {
namespace {

TEST(SnapshotSizeTest, ASizeTextIsExactlyTwoNumbersBetweenLowerCaseXs) {
    struct Row {
        std::string text;
        std::optional<QSizeF> size;
    };
    // Pieces that are no number drop out, and exactly two numbers must remain: 1200xabcx800 leaves
    // 1200 and 800, while in "1200x800 " the blank spoils the second piece and only one is left.
    for (const Row& row : std::vector<Row>{
             {"1200x800", QSizeF(1200, 800)},
             {"1200.5x800", QSizeF(1200.5, 800)},
             {"640.5x480", QSizeF(640.5, 480)},
             {"1200xx800", QSizeF(1200, 800)},
             {"x1200x800x", QSizeF(1200, 800)},
             {"1200xabcx800", QSizeF(1200, 800)},
             {"+5x-3", QSizeF(5, -3)},
             {"1e3x2E2", QSizeF(1000, 200)},
             {"1200X800", std::nullopt},
             {"1200*800", std::nullopt},
             {" 1200x800", std::nullopt},
             {"1200x800 ", std::nullopt},
             {"1200,5x800", std::nullopt},
             {"1200x800x600", std::nullopt},
             {"x800", std::nullopt},
             {"", std::nullopt},
         })
        EXPECT_EQ(SnapshotSize::read(row.text), row.size) << row.text;
    // NaN is unequal even to itself, so this text cannot be a row of the table.
    const auto infinite = SnapshotSize::read("infxnan");
    ASSERT_TRUE(infinite);
    EXPECT_TRUE(std::isinf(infinite->width()));
    EXPECT_TRUE(std::isnan(infinite->height()));
}

TEST(SnapshotSizeTest, TheSwitchSetsTheWindowsContentSize) {
    struct Row {
        std::optional<std::string> value;
        QSize size;
    };
    // Fractions round to the nearest whole number: 700.4 becomes 700 and 640.6 becomes 641.
    for (const Row& row : std::vector<Row>{{"700x640", QSize(700, 640)},
                                           {"700.4x640.6", QSize(700, 641)},
                                           {"700x640x1", QSize(300, 200)},
                                           {std::nullopt, QSize(300, 200)}}) {
        QWidget window;
        window.resize(300, 200);
        DebugEnvironment::Values values{{"TOLVEX_OTHER", "1x1"}};
        if (row.value) values["TOLVEX_SNAPSHOT_SIZE"] = *row.value;
        SnapshotSize::resize(&window, values);
        EXPECT_EQ(window.size(), row.size) << row.value.value_or("absent");
    }
    // The size is well formed, so the null window alone makes this call do nothing; the test
    // passes by getting past it.
    SnapshotSize::resize(nullptr, {{"TOLVEX_SNAPSHOT_SIZE", "700x640"}});
}

TEST(SnapshotSize, TheMainWindowTakesItsOwnSwitch) {
    QWidget window;
    window.resize(300, 200);
    const DebugEnvironment::Values values{{"TOLVEX_SNAPSHOT_SIZE", "700x640"},
                                          {"TOLVEX_SNAPSHOT_MAIN_SIZE", "1200x780"}};
    SnapshotSize::resize(&window, values, "TOLVEX_SNAPSHOT_MAIN_SIZE");
    EXPECT_EQ(window.size(), QSize(1200, 780));
    // Only the default switch is set here, and the named one does not fall back to it.
    SnapshotSize::resize(&window, {{"TOLVEX_SNAPSHOT_SIZE", "700x640"}}, "TOLVEX_SNAPSHOT_MAIN_SIZE");
    EXPECT_EQ(window.size(), QSize(1200, 780)) << "absent: unchanged";
}

}  // namespace
}  // namespace tolvex
