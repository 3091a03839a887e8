/*
 * Measures settings rows and captions in pixels once they are laid out: margins, gaps, heights,
 * fonts and colours. Each widget is built, put up through shown and then read back through its own
 * views. Many sums add or take away 1 because QRect's right() and bottom() name the last pixel
 * inside the rectangle, not the first one after it.
 */
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Kit/A/AContainers.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/SCap.hpp"
#include "SettingsSection/SRow.hpp"
#include "SettingsSection/SToggle.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {
namespace {

class SRowTest : public RowKitFixture {
protected:
    // Reads and writes the field `on`, so a test can tell from the field whether a click got
    // through.
    SToggle* toggle() {
        return new SToggle("Sound", {[this] { return on; }, [this](const bool& value) { on = value; }});
    }

    bool on = false;
};

// Takes the colour set on the first run of text in the first block, so the document must not be
// empty.
QColor firstColour(const KitText& text) {
    return text.document().begin().begin().fragment().charFormat().foreground().color();
}

struct RowCase {
    const char* name;
    std::string desc;
    DynColor descColor;
    int width;
    bool taller;  // than two lines
};

TEST_F(SRowTest, TheDescriptionShowsOnlyWhenThereIsOneAndTheRowIsNeverLowerThanFifty) {
    const std::string long_(
        "Corrections are suggested while you type in other applications, and shown under the text they belong to.");
    const std::vector<RowCase> cases{
        {"no description: the title alone, still 50 high", "", A::subtle, 420, false},
        {"a short description in its own colour", "Under the title", A::warn, 420, false},
        {"a long description wraps and the row grows", long_, A::subtle, 300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* row = shown(new SRow("Check spelling", c.desc, c.descColor, toggle()), c.width);
        EXPECT_EQ(row->titleView()->text(), "Check spelling");
        EXPECT_EQ(row->titleView()->font().pixelSize(), 14);
        ASSERT_EQ(row->descView() != nullptr, !c.desc.empty());
        // The title is not a KitText, so the count is that of the descriptions alone.
        EXPECT_EQ(row->findChildren<KitText*>().size(), c.desc.empty() ? 0 : 1);
        if (row->descView() != nullptr) {
            EXPECT_EQ(row->descView()->document().toPlainText().toStdString(), c.desc);
            EXPECT_EQ(row->descView()->document().defaultFont().pixelSize(), 12);
            EXPECT_EQ(firstColour(*row->descView()), light(c.descColor));
            // A title whose last pixel row is 24 and a description starting at 27 leave rows 25
            // and 26 free: 27 - 24 - 1 = 2.
            EXPECT_EQ(row->descView()->geometry().top() - row->titleView()->geometry().bottom() - 1, 2);
        }
        if (row->descView() == nullptr) {
            EXPECT_EQ(row->height(), 50);
        } else {
            // The row ends 9 below the description but keeps 50 as its least height: a last pixel
            // row of 35 gives 45 and so 50, one of 60 gives 70.
            EXPECT_EQ(row->height(), std::max(50, row->descView()->geometry().bottom() + 1 + 9));
        }
        EXPECT_EQ(row->height() > 60, c.taller);
    }
}

TEST_F(SRowTest, TheTextsTakeTheWidthTheControlLeavesAndBothAreCentredAcrossTheHeight) {
    auto* row = shown(new SRow("Check spelling", "Under the title", A::subtle, toggle()));
    QWidget* right = row->right();
    // In a row 420 wide the control, 38 wide, starts at 420 - 16 - 38 = 366. The texts end 14
    // before it, at 352, and so are 352 - 16 = 336 wide.
    EXPECT_EQ(row->titleView()->x(), 16);
    EXPECT_EQ(right->geometry().right() + 1, row->width() - 16);
    EXPECT_EQ(right->size(), QSize(38, 22));
    EXPECT_EQ(right->x() - row->descView()->geometry().right() - 1, 14);
    EXPECT_EQ(row->titleView()->width(), row->descView()->width());
    const int textsMiddle = (row->titleView()->geometry().top() + row->descView()->geometry().bottom() + 1) / 2;
    // One pixel of play, since halving whole numbers drops the remainder.
    EXPECT_NEAR(textsMiddle, row->height() / 2, 1);
    EXPECT_NEAR(right->geometry().center().y(), row->height() / 2, 1);

    // The control reacts as it was built.
    QTest::mouseClick(static_cast<SToggle*>(right)->toggleSwitch(), Qt::LeftButton, {}, QPoint(19, 11));
    EXPECT_TRUE(on);
}

TEST_F(SRowTest, ACaptionStandsFourInAtTheLeadingEdgeAcrossTheWidth) {
    auto* cap = shown(new SCap("Behaviour"));
    EXPECT_EQ(cap->width(), 420);
    EXPECT_EQ(cap->caption()->x(), 4);
    EXPECT_EQ(cap->caption()->shown(), "BEHAVIOUR");

    // In a right-to-left layout the leading edge is the right one, so the 4 is measured from
    // there. The events must run first for the new layout to take effect.
    cap->setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    EXPECT_EQ(cap->width() - cap->caption()->geometry().right() - 1, 4);
}

}  // namespace
}  // namespace tolvex::test
