#include <gtest/gtest.h>

#include "Tolvex/State/AppStateFixture.hpp"
#include "Tray/MenuPanelPlacement.hpp"
#include "Tray/UsageTexts.hpp"

namespace tolvex::test {
namespace {

using Part = UsageSample::Part;

class UsageTextsTest : public AppStateFixture {
protected:
    std::unique_ptr<CountingState> state = make();
    std::string text(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }
};

TEST_F(UsageTextsTest, APartNamesItsGpuShareWhenItIsAModelServerOrUsesTheGpu) {
    struct Row {
        UsagePart part;
        double gpu;
        bool gpuKey;
    };
    for (const Row& row : std::vector<Row>{{UsagePart::llm, 0, true},
                                           {UsagePart::whisper, 0, true},
                                           {UsagePart::app, 0.04, false},
                                           {UsagePart::app, 0.05, true},
                                           {UsagePart::helpers, 0, false}}) {
        const Part part{row.part, 2.5, row.gpu, 1'260'000'000};
        const TextParams params{{"name", text(UsageTexts::partKeys().at(row.part))},
                                {"cpu", "2.5"},
                                {"gpu", ProcessUsageMonitor::formatPercent(row.gpu, "en")},
                                {"memory", "1.3 GB"}};
        const std::string line = UsageTexts::partLine(state->ui(), part);
        EXPECT_EQ(line, text(row.gpuKey ? "tray.usagePartGpu" : "tray.usagePart", params)) << rawValue(row.part);
    }
}

TEST_F(UsageTextsTest, TheFiguresFollowTheInterfaceLanguage) {
    const UsageSample sample{
        .cpu = 4.5, .gpu = 0, .memoryBytes = 1'260'000'000, .parts = {{UsagePart::app, 2.5, 0, 1'000'000'000}}};
    const std::string english = UsageTexts::summary(state->ui(), sample);
    EXPECT_NE(english.find("4.5"), std::string::npos) << english;
    EXPECT_NE(english.find("1.3 GB"), std::string::npos) << english;
    ASSERT_EQ(UsageTexts::partLines(state->ui(), sample).size(), 1u);
    state->settings().save({{"uiLanguage", "ru"}});
    state->ui().reloadLocale();
    const std::string russian = UsageTexts::summary(state->ui(), sample);
    EXPECT_NE(russian.find("4,5"), std::string::npos) << russian;
    EXPECT_NE(russian.find(text("tray.gb", {{"n", "1,3"}})), std::string::npos) << russian;
    EXPECT_NE(UsageTexts::partLines(state->ui(), sample)[0].find("2,5"), std::string::npos);
    EXPECT_TRUE(UsageTexts::partLines(state->ui(), UsageSample{}).empty()) << "a sample without parts has no lines";
}

TEST(MenuPanelPlacement, ThePanelHangsUnderTheIconInsideTheArea) {
    const QRect area(0, 0, 1366, 768);
    // The icon's centre 100 from the right edge: a panel 329 wide keeps 8 from it.
    const QRect icon(1366 - 100 - 12, 2, 24, 24);
    const QPoint origin = MenuPanelPlacement::panel(icon, {329, 400}, area);
    EXPECT_EQ(origin.x() + 329, 1366 - 8);
    EXPECT_EQ(origin.y(), 26 + 6);
    EXPECT_EQ(MenuPanelPlacement::panel(QRect(200, 0, 24, 24), {329, 400}, area).x(), 212 - 24);
    // Near the left edge, and in an area narrower than the panel: 8 from the left edge wins.
    EXPECT_EQ(MenuPanelPlacement::panel(QRect(0, 0, 24, 24), {329, 400}, area).x(), 8);
    EXPECT_EQ(MenuPanelPlacement::panel(QRect(100, 0, 24, 24), {329, 400}, QRect(0, 0, 300, 768)).x(), 8);
    // A tray at the bottom: the panel would cross the area's bottom, so it opens 6 above the icon.
    EXPECT_EQ(MenuPanelPlacement::panel(QRect(200, 768 - 24, 24, 24), {329, 400}, area).y(), 768 - 24 - 6 - 400);
    EXPECT_EQ(MenuPanelPlacement::panel(QRect(200, 768 - 400 - 6 - 24, 24, 24), {329, 400}, area).y(), 768 - 400)
        << "a panel that just fits stays below";
}

TEST(MenuPanelPlacement, TheDetailsTakeTheSideWithRoomAndLineUpWithTheLoadRow) {
    const QRect area(0, 0, 1366, 768);
    // A panel placed so that the rooms (less 12 each) are the ones asked.
    const auto panelWith = [&](int roomLeft, int roomRight) {
        return QRect(roomLeft + 12, 40, area.width() - roomLeft - roomRight - 24, 400);
    };
    struct Row {
        int left, right;
        bool onRight;
        int width;
    };
    for (const Row& row : std::vector<Row>{{150, 200, true, 200}, {800, 120, false, 300}, {800, 310, true, 300}}) {
        const QRect panel = panelWith(row.left, row.right);
        const auto details = MenuPanelPlacement::details(panel, QRect(panel.x(), 200, panel.width(), 30), 100, area);
        ASSERT_TRUE(details) << row.left << " " << row.right;
        EXPECT_EQ(details->width(), row.width);
        EXPECT_EQ(details->x(), row.onRight ? panel.x() + panel.width() + 6 : panel.x() - 6 - row.width);
        EXPECT_EQ(details->y(), 200) << "tops lined up";
    }
    const QRect panel = panelWith(150, 200);
    // Taller than the area allows: exactly the area's height less 12, kept 6 inside.
    const auto tall = MenuPanelPlacement::details(panel, QRect(0, 200, 10, 30), 5000, area);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->height(), 768 - 12);
    EXPECT_EQ(tall->y(), 6);
    // Near the bottom the details rise to stay 6 inside; an empty box is 12 high.
    const auto low = MenuPanelPlacement::details(panel, QRect(0, 755, 10, 30), 12, area);
    ASSERT_TRUE(low);
    EXPECT_EQ(low->height(), 12);
    EXPECT_EQ(low->y(), 768 - 12 - 6);
    // No room on either side.
    EXPECT_FALSE(MenuPanelPlacement::details(QRect(0, 0, 1366, 400), QRect(0, 0, 10, 30), 100, area));
}

// Content wider than 300 widens the details as far as the room allows, and its height is taken at the width given.
TEST(MenuPanelPlacement, TheDetailsWidenToTheirWidestLineWithinTheRoom) {
    const QRect area(0, 0, 1366, 768);
    struct Row {
        int roomLeft, contentWidth, width;
    };
    for (const Row& row : std::vector<Row>{{800, 420, 420}, {350, 420, 350}, {800, 100, 300}}) {
        // No room on the right.
        const QRect panel(row.roomLeft + 12, 40, area.width() - row.roomLeft - 24, 400);
        std::vector<int> asked;
        const auto details = MenuPanelPlacement::details(
            panel, QRect(panel.x(), 200, panel.width(), 30), row.contentWidth,
            [&](int width) {
                asked.push_back(width);
                return 30000 / width;
            },
            area);
        ASSERT_TRUE(details) << row.roomLeft << " " << row.contentWidth;
        EXPECT_EQ(details->width(), row.width);
        EXPECT_EQ(details->x(), panel.x() - 6 - row.width) << "on the left, where the room is";
        EXPECT_EQ(asked, std::vector<int>{row.width});
        EXPECT_EQ(details->height(), 30000 / row.width);
    }
}

}  // namespace
}  // namespace tolvex::test
