#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/Skin.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsWindow/DemoBox.hpp"
#include "SettingsWindow/KeyCapRun.hpp"
#include "SettingsWindow/SectionLabel.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex {
namespace {

class TabPiecesTest : public test::KitFixture {
protected:
    void TearDown() override { Skins::setCurrent(Skin::aurora); }
};

TEST_F(TabPiecesTest, AKeyCapIsARunOfItsOwnInsideTheText) {
    KitText text;
    text.setTextFont(kit::font(13));
    text.setWriter([](QTextCursor& cursor, const auto& colour) {
        cursor.insertText("Press");
        kbd(cursor, "Ctrl+K", colour);
        cursor.insertText("now");
    });
    text.resize(400, text.heightForWidth(400));
    const QTextDocument& document = text.document();
    EXPECT_EQ(document.toPlainText().toStdString(), "Press Ctrl+K now");
    std::vector<QTextFragment> runs;
    for (auto it = document.begin().begin(); !it.atEnd(); ++it) runs.push_back(it.fragment());
    ASSERT_EQ(runs.size(), 3u);
    const QFont cap = runs[1].charFormat().font();
    const QFont wanted = kit::font(10, kit::FontWeight::medium, kit::FontDesign::monospaced);
    EXPECT_EQ(runs[1].text().toStdString(), " Ctrl+K ");
    EXPECT_EQ(cap.family(), wanted.family());
    EXPECT_EQ(cap.pixelSize(), wanted.pixelSize());
    EXPECT_EQ(cap.weight(), wanted.weight());
    EXPECT_EQ(runs[1].charFormat().foreground().color(), kit::resolve(SkinColors::current().muted, &text));
    // The text after the cap is back in the text's own look.
    EXPECT_NE(runs[2].charFormat().font().family(), wanted.family());
    EXPECT_NE(runs[2].charFormat().foreground().color(), runs[1].charFormat().foreground().color());
}

TEST_F(TabPiecesTest, SectionHeadingsAreQuieterAndCapitalisedUnderGraphite) {
    struct Row {
        Skin skin;
        const char* shown;
        double points;
        double tracking;
    };
    const std::vector<Row> rows{
        {Skin::aurora, "Ghost text", 12, 0},
        {Skin::indigo, "Ghost text", 12, 0},
        {Skin::graphite, "GHOST TEXT", 11, 0.4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.skin)));
        Skins::setCurrent(row.skin);
        std::unique_ptr<KitLabel> label(sectionLabel("Ghost text", SkinColors::current().subtle));
        EXPECT_EQ(label->text(), row.shown);
        EXPECT_EQ(label->font().pixelSize(), kit::font(row.points, kit::FontWeight::semibold).pixelSize());
        EXPECT_EQ(label->font().weight(), kit::font(12, kit::FontWeight::semibold).weight());
        EXPECT_NEAR(label->font().letterSpacing(), row.tracking, 0.02);
    }
}

TEST_F(TabPiecesTest, AnExampleBoxFitsItsContentOnTheSunkenColourWithTheSkinsCorners) {
    for (const Skin skin : Skins::allCases) {
        SCOPED_TRACE(std::string(rawValue(skin)));
        Skins::setCurrent(skin);
        auto* content = new KitLabel("An example");
        DemoBox box(content);
        box.resize(300, box.sizeHint().height());
        box.show();
        QApplication::processEvents();
        EXPECT_EQ(content->geometry().topLeft(), QPoint(10, 8));
        EXPECT_EQ(box.height(), content->sizeHint().height() + 16);
        EXPECT_EQ(content->font().pixelSize(), kit::font(13).pixelSize());
        const QImage image = test::painted(box);
        EXPECT_EQ(image.pixelColor(150, 2).rgb(), kit::resolve(SkinColors::current().sunken, &box).rgb());
        // Along the top edge the fill starts where the corner's curve meets it: 12 points in for a radius of 12
        // (the continuous corner reaches further than an arc), about 7 for 10 and 4 for 6.
        int first = 0;
        while (first < 40 && image.pixelColor(first, 0).alpha() < 128) ++first;
        const int expected = skin == Skin::aurora ? 12 : skin == Skin::indigo ? 7 : 4;
        EXPECT_NEAR(first, expected, 1);
    }
}

}  // namespace
}  // namespace tolvex
