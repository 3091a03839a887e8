/*
 * Covers a layout that sets children side by side and wraps them into lines, and the functions
 * that take a direction from a text's letters. Flow builds a host widget with blocks of fixed
 * size, so each expected size is a sum of blocks and gaps. The layout is either asked for sizes
 * and lines, which moves nothing, or given a rectangle, after which the blocks' own geometry is
 * read. Text direction is tested first as a plain function of text and interface, then on a widget
 * whose children inherit it.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

// A child of a fixed ideal size.
class Block : public QWidget {
public:
    Block(int width, int height) : size_(width, height) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

// A widget with a flow of blocks of the given sizes.
struct Flow {
    // Without a lineSpacing, spacing separates the lines as well.
    Flow(std::vector<QSize> sizes, double spacing, std::optional<double> lineSpacing = std::nullopt)
        : layout(new FlowLayout(spacing, lineSpacing, &host)) {
        for (const auto size : sizes) {
            blocks.push_back(new Block(size.width(), size.height()));
            layout->addWidget(blocks.back());
        }
    }

    // Must stay declared before layout, whose initializer takes its address. The host becomes the
    // parent of the layout and the blocks and deletes them, so the raw pointers below own nothing.
    QWidget host;
    FlowLayout* layout;
    std::vector<Block*> blocks;
};

TEST(FlowLayout, WrapsWhenTheNextChildNoLongerFits) {
    struct Case {
        std::optional<double> width;
        QSizeF size;
    };
    // 40 + 10 + 40 + 10 + 40 makes 140. When the third block wraps, the width reported is that of
    // the longest line, 90, not the width offered.
    const std::vector<QSize> sizes{{40, 20}, {40, 30}, {40, 20}};
    const Case cases[] = {
        {140, {140, 30}},                             // exactly full: one line
        {139, {90, 60}},                              // the third goes down: lines of 30 and 20, 10 apart
        {100, {90, 60}},  {std::nullopt, {140, 30}},  // no width offered: one line
        {30, {30, 90}},                               // a line each
    };
    for (const auto& entry : cases) {
        Flow flow(sizes, 10);
        EXPECT_EQ(flow.layout->sizeThatFits(entry.width), entry.size) << entry.width.value_or(-1);
    }
    // With no children there are no lines, and no spacing is counted.
    Flow empty({}, 10);
    EXPECT_EQ(empty.layout->sizeThatFits(200), QSizeF(0, 0));
    EXPECT_TRUE(empty.layout->arrange(200, {}).empty());
}

TEST(FlowLayout, LineSpacingSeparatesLinesWhenGiven) {
    Flow flow({{40, 20}, {40, 30}, {40, 20}}, 10, 4);
    // The heights are 30 + 4 + 20; within a line the blocks stay 10 apart, so the width is still
    // 90.
    EXPECT_EQ(flow.layout->sizeThatFits(100), QSizeF(90, 54));
    const auto rows = flow.layout->arrange(100, {{40, 20}, {40, 30}, {40, 20}});
    ASSERT_EQ(rows.size(), 2u);
    // Items are indexes into the sizes passed in.
    EXPECT_EQ(rows[0].items, (std::vector<int>{0, 1}));
    EXPECT_DOUBLE_EQ(rows[0].width, 90);
    EXPECT_DOUBLE_EQ(rows[0].height, 30);
    EXPECT_EQ(rows[1].items, std::vector<int>{2});
}

TEST(FlowLayout, PlacesChildrenCentredInTheirLineFromTheLeft) {
    Flow flow({{40, 10}, {40, 30}, {40, 20}}, 10);
    flow.host.setLayoutDirection(Qt::RightToLeft);  // the flow never reads the direction
    // The first line is 30 high, so the block of 10 drops by 10 to y = 17. The second line starts
    // at 7 + 30 + 10 = 47.
    flow.layout->setGeometry(QRect(5, 7, 100, 200));
    EXPECT_EQ(flow.blocks[0]->geometry(), QRect(5, 17, 40, 10));
    EXPECT_EQ(flow.blocks[1]->geometry(), QRect(55, 7, 40, 30));
    EXPECT_EQ(flow.blocks[2]->geometry(), QRect(5, 47, 40, 20));
}

TEST(FlowLayout, AnOverWideChildTakesItsOwnLineAtFullWidth) {
    Flow flow({{300, 20}, {40, 20}}, 10);
    // The size reported stops at the 200 offered, while the block itself is placed at its full 300
    // below.
    EXPECT_EQ(flow.layout->sizeThatFits(200), QSizeF(200, 50));
    flow.layout->setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(flow.blocks[0]->geometry(), QRect(0, 0, 300, 20));
    EXPECT_EQ(flow.blocks[1]->geometry(), QRect(0, 30, 40, 20));
    EXPECT_TRUE(flow.layout->hasHeightForWidth());
    // 300 + 10 + 40 fits in 400, so one line of 20 is enough.
    EXPECT_EQ(flow.layout->heightForWidth(400), 20);
}

TEST(ContentDirection, TheFirstDecidingLetterWinsElseTheInterfaceStays) {
    struct Case {
        std::string text;
        Qt::LayoutDirection interface, result;
    };
    // The first letters stand behind 400 digits. They would turn the result left to right, but the
    // search gives up before it reaches them.
    std::string late(400, '1');
    late += "abc";
    // Plain digits and punctuation decide nothing, while Arabic-Indic digits count as right to
    // left.
    const Case cases[] = {
        {"مرحبا بالعالم", Qt::LeftToRight, Qt::RightToLeft}, {"שלום", Qt::LeftToRight, Qt::RightToLeft},
        {"Hello", Qt::RightToLeft, Qt::LeftToRight},         {"Привет", Qt::RightToLeft, Qt::LeftToRight},
        {"12, 34!", Qt::RightToLeft, Qt::RightToLeft},       {"", Qt::LeftToRight, Qt::LeftToRight},
        {"٣٤٥", Qt::LeftToRight, Qt::RightToLeft},  // Arabic-Indic digits
        {"Hi مرحبا", Qt::RightToLeft, Qt::LeftToRight},      {late, Qt::RightToLeft, Qt::RightToLeft},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(contentDirection(entry.text, entry.interface), entry.result) << entry.text.substr(0, 20);
    }
}

TEST(ContentDirection, TheWidgetFollowsItsTextAndElseInheritsAgain) {
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* content = new QWidget(&window);
    auto* inner = new QWidget(content);
    contentDirection(content, "English");
    EXPECT_EQ(content->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(inner->layoutDirection(), Qt::LeftToRight);
    // Nothing in this text decides, so the direction set for "English" is dropped and the window's
    // applies again.
    contentDirection(content, "123");
    EXPECT_EQ(content->layoutDirection(), Qt::RightToLeft);
    // With the window now left to right, only the Hebrew text can make the inner widget right to
    // left.
    window.setLayoutDirection(Qt::LeftToRight);
    contentDirection(content, "עברית");
    EXPECT_EQ(inner->layoutDirection(), Qt::RightToLeft);
}

}  // namespace
}  // namespace tolvex
