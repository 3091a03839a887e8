/*
 * Checks how SkinWindows keeps a static list of windows and styles them. Adopting a window lists
 * and styles it at once, while restyling drops deleted windows, styles the rest again and has
 * ThemeHub emit skinChanged. The tests own their windows, so an entry can outlive its window until
 * the next adopt or restyle, and the fixture restyles once before each test for that reason.
 */
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "Kit/Style/SkinWindows.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::grabbed;
using test::near;

class SkinWindowsTest : public test::KitFixture {
protected:
    // The list holds nothing of an earlier test: its windows are gone, and restyling drops them.
    SkinWindowsTest() { SkinWindows::restyleAll(); }
};

class StyledWindow : public QWidget, public SkinStyled {
public:
    // Counting the calls tells a window styled once from one styled again.
    void skinStyled() override { ++styled; }
    int styled = 0;
};

TEST_F(SkinWindowsTest, AdoptingAgainLeavesOneEntryAndMovesItLast) {
    QWidget first, second;
    SkinWindows::adopt(&first);
    SkinWindows::adopt(&second);
    // The list goes from first, second to second, first: the older entry is dropped and the new
    // one appended.
    SkinWindows::adopt(&first);
    ASSERT_EQ(SkinWindows::windows().size(), 2u);
    EXPECT_EQ(SkinWindows::windows()[0], &second);
    EXPECT_EQ(SkinWindows::windows()[1], &first);
}

TEST_F(SkinWindowsTest, ADeletedWindowGoesAtTheNextAdoptOrRestyle) {
    for (const bool byAdopt : {true, false}) {
        auto gone = std::make_unique<QWidget>();
        QWidget kept;
        SkinWindows::adopt(gone.get());
        SkinWindows::adopt(&kept);
        gone.reset();
        // Deleting a window does not shorten the list by itself, so both entries still count here.
        ASSERT_EQ(SkinWindows::windows().size(), 2u);
        if (byAdopt) {
            // Adopting a window that is already listed adds nothing, so the size falls from 2 to 1
            // only if the deleted one is dropped.
            SkinWindows::adopt(&kept);
        } else {
            SkinWindows::restyleAll();
        }
        ASSERT_EQ(SkinWindows::windows().size(), 1u) << byAdopt;
        EXPECT_EQ(SkinWindows::windows()[0], &kept);
    }
}

TEST_F(SkinWindowsTest, RestyleWithNoWindowsStylesNothingAndStillTellsTheWidgets) {
    int told = 0;
    const auto connection = QObject::connect(&ThemeHub::shared(), &ThemeHub::skinChanged, [&] { ++told; });
    SkinWindows::restyleAll();
    EXPECT_TRUE(SkinWindows::windows().empty());
    EXPECT_EQ(told, 1);
    // The lambda holds a reference to the local counter and the shared hub outlives this test, so
    // the connection must end here.
    QObject::disconnect(connection);
}

TEST_F(SkinWindowsTest, GlassNeedsAuroraTransparencyAndACompositor) {
    struct Case {
        Skin skin;
        bool reduceTransparency, compositor, glass;
    };
    // Only the first row has all three conditions met; each other row breaks at least one.
    const Case cases[] = {
        {Skin::aurora, false, true, true},    {Skin::aurora, true, true, false},   {Skin::aurora, false, false, false},
        {Skin::aurora, true, false, false},   {Skin::indigo, false, true, false},  {Skin::indigo, true, false, false},
        {Skin::graphite, false, true, false}, {Skin::graphite, true, true, false},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(SkinWindows::glass(entry.skin, entry.reduceTransparency, entry.compositor), entry.glass)
            << rawValue(entry.skin) << entry.reduceTransparency << entry.compositor;
    }
    // Offscreen there is no compositor: never glass, and windows stay opaque.
    EXPECT_FALSE(SkinWindows::glass());
}

TEST_F(SkinWindowsTest, AnOpaqueWindowPaintsTheSkinsBgAndFollowsSkinAndAppearance) {
    StyledWindow window;
    window.resize(30, 30);
    SkinWindows::adopt(&window);
    EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.styled, 1);
    EXPECT_TRUE(near(grabbed(window).pixelColor(15, 15), QColor(0xEE, 0xEC, 0xF5)));

    Skins::setCurrent(Skin::graphite);
    SkinWindows::restyleAll();
    EXPECT_EQ(window.styled, 2);
    EXPECT_TRUE(near(grabbed(window).pixelColor(15, 15), QColor(0xFA, 0xFA, 0xFA)));

    // No restyleAll follows: the next grab must show the dark ground by itself.
    ThemeHub::shared().setAppearance(Appearance::dark);
    EXPECT_TRUE(near(grabbed(window).pixelColor(15, 15), QColor(0x11, 0x11, 0x13)));

    SkinWindows::style(&window);  // styling alone registers nothing
    EXPECT_EQ(SkinWindows::windows().size(), 1u);
}

}  // namespace
}  // namespace tolvex
