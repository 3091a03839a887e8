/*
 * Checks the kit's containers and small labels mostly through painted pixels: rows clipped by a
 * card's corners, shares of a bar, the dot and tint of a pill. Where a colour may be translucent,
 * the expected value is blended layer by layer in the order it is painted. The rest covers how
 * sizes answer to available width, what text is shown as against stored, and which clicks reach
 * the sample context that records opened addresses.
 */
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/HowItLooks.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "kit_gallery/SampleContext.hpp"

namespace tolvex {
namespace {

using test::light;
using test::near;
using test::over;
using test::painted;
using test::paintedOver;

class AContainers : public test::KitFixture {};

// A row that paints itself red all over.
class RedRow : public QWidget {
public:
    // The fixed height makes the group's height predictable: three rows of 40 and two dividers of
    // 1 give 122.
    RedRow() { setFixedHeight(40); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

TEST_F(AContainers, AGroupDividesItsRowsAndClipsThemToItsCorners) {
    struct Case {
        int rows, dividers, height;
    };
    // Dividers go between rows only, so a single row has none and the group is exactly as high as
    // that row.
    for (const auto& entry : {Case{1, 0, 40}, Case{3, 2, 122}}) {
        AGroup group;
        for (int i = 0; i < entry.rows; ++i) group.addRow(new RedRow);
        EXPECT_EQ(group.dividerCount(), entry.dividers);
        group.resize(200, group.sizeHint().height());
        group.show();
        EXPECT_EQ(group.height(), entry.height);
        const auto image = painted(group);
        // The first and last rows are red right up to the card's corners, and not beyond them.
        EXPECT_TRUE(near(image.pixelColor(1, 1), Qt::transparent)) << entry.rows;
        EXPECT_TRUE(near(image.pixelColor(198, entry.height - 2), Qt::transparent)) << entry.rows;
        // Just past the rounded corner on the same top edge, so the row does reach the edge and is
        // cut only by the curve.
        EXPECT_TRUE(near(image.pixelColor(14, 1), Qt::red)) << entry.rows;
        if (entry.rows == 3) {
            const QColor card = over(light(A::surface), Qt::white);
            // The first row fills y = 0 to 39, which puts the first divider at y = 40. Its colour
            // is laid over the card's surface, itself laid over white.
            EXPECT_TRUE(near(paintedOver(group, Qt::white).pixelColor(100, 40), over(light(A::line), card)));
        }
    }
}

TEST_F(AContainers, ABarDrawsClampedSharesFromTheLeadingEdgeOnSoft2) {
    const auto red = DynColor::srgb(0xFF0000);
    const auto blue = DynColor::srgb(0x0000FF);
    struct Case {
        std::vector<ABar::Part> parts;
        QColor at10, at45, at60, at90;
    };
    const QColor soft2 = light(A::soft2);
    // A negative share counts as nothing and one above 1 as the whole bar. Several parts are laid
    // end to end: two quarters of 200 pixels put red on 0 to 50 and blue on 50 to 100, with the
    // track showing after that.
    const Case cases[] = {
        {{}, soft2, soft2, soft2, soft2},
        {{{-0.2, red}}, soft2, soft2, soft2, soft2},
        {{{1.4, red}}, Qt::red, Qt::red, Qt::red, Qt::red},
        {{{0.25, red}, {0.25, blue}}, Qt::red, Qt::blue, soft2, soft2},
    };
    for (const auto& entry : cases) {
        ABar bar(entry.parts, 8);
        bar.resize(200, 8);
        EXPECT_EQ(bar.height(), 8);
        const auto image = painted(bar);
        // The columns 20, 90, 120 and 180 are 10, 45, 60 and 90 per cent of the width, and row 4
        // is the middle of the bar, clear of its rounded corners.
        EXPECT_TRUE(near(image.pixelColor(20, 4), entry.at10));
        EXPECT_TRUE(near(image.pixelColor(90, 4), entry.at45));
        EXPECT_TRUE(near(image.pixelColor(120, 4), entry.at60));
        EXPECT_TRUE(near(image.pixelColor(180, 4), entry.at90));
        EXPECT_TRUE(near(image.pixelColor(0, 0), Qt::transparent));  // a capsule
    }
}

TEST_F(AContainers, PillsOfEveryKindHaveTheirDotAndLiveLooksBad) {
    struct Case {
        APill::Kind kind;
        DynColor foreground, background;
    };
    // Live repeats the colours of bad, so a change to one of the two has to be made to both or
    // this table split.
    const Case cases[] = {{APill::Kind::ok, A::accent, A::okBg},
                          {APill::Kind::warn, A::warn, A::warnBg},
                          {APill::Kind::bad, A::dangerText, A::badBg},
                          {APill::Kind::neu, A::muted, A::soft},
                          {APill::Kind::live, A::dangerText, A::badBg}};
    for (const auto& entry : cases) {
        EXPECT_EQ(APill::foreground(entry.kind), entry.foreground);
        EXPECT_EQ(APill::background(entry.kind), entry.background);
        APill pill(entry.kind, "Работает");
        pill.resize(pill.sizeHint());
        EXPECT_EQ(pill.height(), 22);
        const auto image = paintedOver(pill, Qt::white);
        const QColor ground = over(light(entry.background), Qt::white);
        // The dot covers (12, 11), half-way down the 22 pixels, while x = 5 is still bare tint to
        // its left.
        EXPECT_TRUE(near(image.pixelColor(12, 11), over(light(entry.foreground), ground), 3)) << int(entry.kind);
        EXPECT_TRUE(near(image.pixelColor(5, 11), ground, 3)) << int(entry.kind);
    }
}

// Told to wrap, a pill short of room breaks its text at words and grows, its dot beside the first line; with room
// enough, or not told, it is the one-line pill.
TEST_F(AContainers, AWrappingPillGrowsInLinesWhenItsRoomIsShort) {
    APill pill(APill::Kind::warn, "Could not check for updates. Check your internet connection and try again.");
    // Taken before wrapping is turned on, as the one-line size that later checks compare with.
    const QSize line = pill.sizeHint();
    EXPECT_FALSE(pill.hasHeightForWidth());
    // A pill that does not wrap refuses to be squeezed below its full line.
    EXPECT_EQ(pill.minimumSizeHint(), line);
    pill.setWrapping(true);
    EXPECT_TRUE(pill.hasHeightForWidth());
    // Wrapping changes only the minimum. The preferred size stays one line, so a layout with
    // enough room shows the same pill as before.
    EXPECT_EQ(pill.sizeHint(), line);
    EXPECT_LT(pill.minimumSizeHint().width(), line.width() / 4);
    EXPECT_EQ(pill.heightForWidth(line.width()), 22);
    // Half the line plus some slack, too narrow for one line: if the line were 500 wide, this
    // would be 270. A quarter of the width has to need still more height.
    const int narrow = line.width() / 2 + 20;
    const int twoLines = pill.heightForWidth(narrow);
    EXPECT_GT(twoLines, 30);
    EXPECT_GT(pill.heightForWidth(line.width() / 4), twoLines);

    pill.resize(narrow, twoLines);
    const auto image = paintedOver(pill, Qt::white);
    const QColor ground = over(light(A::warnBg), Qt::white);
    // The dot beside the first line, the tint under the second.
    EXPECT_TRUE(near(image.pixelColor(12, 11), over(light(A::warn), ground), 3));
    // This mirrors the dot's position from the bottom edge, so it also shows that the second line
    // gets no dot of its own.
    EXPECT_TRUE(near(image.pixelColor(12, twoLines - 11), ground, 3));
    EXPECT_TRUE(near(image.pixelColor(4, twoLines / 2), ground, 3));
}

TEST_F(AContainers, ACapShowsUpperCaseAndKeepsItsText) {
    ACap cap("straße и ёж");
    EXPECT_EQ(cap.text(), "straße и ёж");
    // Upper-casing may lengthen the text: ß becomes SS, so the shown string has one letter more
    // than the stored one. Code that needs the original must use text().
    EXPECT_EQ(cap.shown(), "STRASSE И ЁЖ");
}

TEST_F(AContainers, HowItLooksOpensTheTaskPageOnlyWhenTheAddressIsValid) {
    SampleContext context;
    HowItLooks demo(context, "Hold {keys} and speak.", {"Ctrl", "Space"}, "dictation");
    const auto& items = demo.items();
    // Calling back() on an empty list is undefined, so the test stops here if no items were made.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), (KeysTextItem{KeysTextItem::Kind::link, "looks", {}}));
    auto links = demo.findChildren<KeysTextLink*>();
    ASSERT_EQ(links.size(), 3);
    demo.adjustSize();
    demo.show();
    QTest::mouseClick(links.front(), Qt::LeftButton);
    // The task name ends up in the address after #task-, and one click opens exactly one page.
    EXPECT_EQ(context.opened, std::vector<std::string>{"https://tolvex.example/#task-dictation"});
    HowItLooks broken(context, "{keys}", {"Esc"}, "with spaces");
    // The static call bypasses the link, so the name has to be checked in open() or below it, not
    // only when the widget is built.
    HowItLooks::open(context, "two words");
    QTest::mouseClick(broken.findChildren<KeysTextLink*>().front(), Qt::LeftButton);
    // The context is shared by both widgets, so the count staying at 1 means that neither the
    // direct call nor the click on the second widget opened anything.
    EXPECT_EQ(context.opened.size(), 1u);
}

}  // namespace
}  // namespace tolvex
