/*
 * Drives a menu panel with key and mouse events on a fixed screen area of 1366 x 768 and compares
 * the rectangles of its cards in screen coordinates. The fixture opens the panel from an icon's
 * rectangle with a blank card, the load details come as a second card in the same window, and the
 * tests then close one or both by Escape, a press, a second toggle or hiding. A counter fed by the
 * panel's closing callback tells one closing from none or two. Deferred deletions are sent by
 * hand, as no event loop runs between the steps.
 */
#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include "Kit/Text/KitLabel.hpp"
#include "Tray/MenuPanel.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {
namespace {

// The panel over a fixed screen area, with a plain card as its content.
class MenuPanelTest : public KitFixture {
protected:
    MenuPanelTest() {
        panel.onClosed = [this] { ++closed; };
    }
    // Closes in the body, while the counter that the callback raises still exists, and then
    // deletes what the closing left for later.
    ~MenuPanelTest() override {
        panel.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static std::unique_ptr<QWidget> card(QSize size = {329, 300}) {
        auto content = std::make_unique<QWidget>();
        content->setFixedSize(size);
        return content;
    }
    QRect onScreen(QWidget* widget) const { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }
    void open(const QRect& icon = QRect(600, 0, 24, 24)) {
        panel.toggle(icon, card());
        ASSERT_TRUE(panel.isShown());
    }

    // Declared before the panel so that it outlives it: the panel asks for its area through the
    // lambda below, which gives the same one for whatever icon.
    const QRect area{0, 0, 1366, 768};
    MenuPanel panel{[this](const QRect&) { return std::optional<QRect>(area); }};
    int closed = 0;
};

// Escape works in two steps: with the details open it takes only them and the callback stays
// silent; the next one closes the panel and counts.
TEST_F(MenuPanelTest, EscapeClosesTheDetailsFirstThenThePanel) {
    open();
    panel.toggleLoadDetails(QRect(600, 100, 329, 30), {"one", "two"});
    ASSERT_TRUE(panel.details());
    QTest::keyClick(panel.window(), Qt::Key_Escape);
    EXPECT_FALSE(panel.details());
    ASSERT_TRUE(panel.isShown());
    EXPECT_EQ(closed, 0);
    QTest::keyClick(panel.window(), Qt::Key_Escape);
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(closed, 1);
}

TEST_F(MenuPanelTest, APressInEitherCardClosesNothingAndAPressOutsideBothClosesThePanel) {
    // The details are shorter than the panel: the window's rectangle holds a corner that is neither card.
    struct Row {
        const char* where;
        bool closes;
    };
    for (const Row& row : std::vector<Row>{{"menu", false}, {"details", false}, {"corner", true}, {"away", true}}) {
        closed = 0;
        open();
        panel.toggleLoadDetails(QRect(600, 100, 329, 30), {"one"});
        QWidget* window = panel.window();
        ASSERT_TRUE(panel.details());
        const QRect menu = onScreen(panel.menuCard());
        const QRect details = onScreen(panel.details());
        // A point in the details' column, 20 below their end. The menu card beside them is 300
        // high, so the window still covers that point, as the assertion after it makes sure.
        const QPoint corner(details.center().x(), details.bottom() + 20);
        ASSERT_TRUE(onScreen(window).contains(corner));
        const QPoint at = std::string(row.where) == "menu"      ? menu.center()
                          : std::string(row.where) == "details" ? details.center()
                          : std::string(row.where) == "corner"  ? corner
                                                                : QPoint(1300, 700);
        // The press goes to the window itself in its own coordinates, so "away" reaches it as a
        // point outside its rectangle.
        QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(at));
        EXPECT_EQ(!panel.isShown(), row.closes) << row.where;
        EXPECT_EQ(closed, row.closes ? 1 : 0) << row.where;
        if (row.closes) {
            EXPECT_FALSE(panel.details()) << row.where;
        }
        // Two of the rows leave the panel open, and the next open() would then toggle it shut. A
        // closing counted here is cleared when the next row begins.
        panel.close();
    }
}

TEST_F(MenuPanelTest, TheWindowGrowsToBothCardsWhileTheMenuCardStaysPutAndIsCutToThem) {
    // At the right edge the details open on the left, so the window grows leftwards.
    open(QRect(1366 - 100 - 12, 0, 24, 24));
    QWidget* window = panel.window();
    const QRect menu = onScreen(panel.menuCard());
    // Held 8 from the right edge: 1366 - 8 - 329 = 1029. The top is 30, which is 6 below the
    // icon's end at 24.
    EXPECT_EQ(menu, QRect(1366 - 8 - 329, 30, 329, 300));
    panel.toggleLoadDetails(QRect(menu.x(), 100, 329, 30), {"one", "two", "three"});
    ASSERT_TRUE(panel.details());
    const QRect details = onScreen(panel.details());
    EXPECT_EQ(onScreen(panel.menuCard()), menu) << "the menu card stays put";
    // QRect::right() is the last column inside, hence the + 1; the 6 is the gap between the cards.
    // With the menu at 1029 the details end before 1023.
    EXPECT_EQ(details.right() + 1 + 6, menu.x());
    EXPECT_EQ(details.y(), 100);
    EXPECT_EQ(onScreen(window), menu.united(details));
    // Offscreen there is no compositor: the window is cut to the cards, their corners and the gap left out.
    const QRegion mask = window->mask();
    EXPECT_TRUE(mask.contains(window->mapFromGlobal(menu.center())));
    EXPECT_TRUE(mask.contains(window->mapFromGlobal(details.center())));
    EXPECT_FALSE(mask.contains(window->mapFromGlobal(menu.topLeft())));
    // Three columns past the details' last one lies inside the gap of 6.
    EXPECT_FALSE(mask.contains(window->mapFromGlobal(QPoint(details.right() + 3, details.center().y()))));
    panel.closeLoadDetails();
    EXPECT_EQ(onScreen(window), menu);
}

TEST_F(MenuPanelTest, AtTheBottomThePanelOpensAboveTheIconAndKeepsThatEdgeWhenItsContentGrows) {
    const QRect icon(600, 768 - 24, 24, 24);
    panel.toggle(icon, card());
    ASSERT_TRUE(panel.isShown());
    // The icon starts at 744, so the card ends at 738. At 300 high its top is 438; grown to 420 it
    // must rise to 318 rather than run down over the icon.
    EXPECT_EQ(onScreen(panel.menuCard()).bottom() + 1, icon.y() - 6);
    panel.menuCard()->setFixedSize(329, 420);
    // Delivers what the new size has posted before the rectangle is read again.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(onScreen(panel.menuCard()).height(), 420);
    EXPECT_EQ(onScreen(panel.menuCard()).bottom() + 1, icon.y() - 6);
}

TEST_F(MenuPanelTest, TheDetailsOpenOnlyWithAPanelAndAnAreaAndScrollWhenTallerThanTheArea) {
    panel.toggleLoadDetails(QRect(600, 100, 329, 30), {"one"});
    EXPECT_FALSE(panel.window()) << "no panel";
    open();
    panel.toggleLoadDetails(QRect(600, 100, 329, 30), std::vector<std::string>(200, "a line"));
    ASSERT_TRUE(panel.details());
    // Two hundred lines would run far past the screen: the card stops at 756, 12 less than the
    // area, and a scroll area takes the rest.
    EXPECT_EQ(panel.details()->height(), 768 - 12);
    EXPECT_TRUE(panel.details()->findChild<QScrollArea*>());
    panel.toggleLoadDetails({}, {});
    EXPECT_FALSE(panel.details()) << "a second toggle closes them";
    // Having no lines is no reason to stay shut: the details open as a box without a scroll area.
    panel.toggleLoadDetails(QRect(600, 100, 329, 30), {});
    ASSERT_TRUE(panel.details());
    EXPECT_EQ(panel.details()->height(), 12) << "an empty box";
    EXPECT_FALSE(panel.details()->findChild<QScrollArea*>());

    // An area that cannot be told stops the details but not the panel, which falls back to a fixed
    // distance from the left.
    MenuPanel nowhere([](const QRect&) { return std::optional<QRect>(); });
    nowhere.toggle(QRect(600, 0, 24, 24), card());
    nowhere.toggleLoadDetails(QRect(600, 100, 329, 30), {"one"});
    EXPECT_FALSE(nowhere.details());
    EXPECT_EQ(nowhere.window()->geometry().topLeft(), QPoint(8, 30)) << "no area: 8 from the left, 6 below the icon";
}

TEST_F(MenuPanelTest, ToggleOpensThenClosesAndTwoHundredOpeningsLeaveNoWidgetBehind) {
    open();
    panel.toggle(QRect(600, 0, 24, 24), card());
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(closed, 1);
    // The first panel's widgets must be gone before the count is taken, or the comparison at the
    // end would start too high.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto before = QApplication::allWidgets().size();
    for (int round = 0; round < 200; ++round) {
        panel.toggle(QRect(600, 0, 24, 24), card());
        panel.toggleLoadDetails(QRect(600, 100, 329, 30), {"one"});
        // Takes only the details, so the toggle after it finds the panel open and closes it. That
        // makes one closing a round: 1 + 200 = 201.
        QTest::keyClick(panel.window(), Qt::Key_Escape);
        panel.toggle(QRect(600, 0, 24, 24), card());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(closed, 201);
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

// Hiding from outside must go the same way as a closing: the window is given up and the callback
// runs once.
TEST_F(MenuPanelTest, APanelThatQtHidesIsClosed) {
    open();
    panel.window()->hide();
    EXPECT_FALSE(panel.window());
    EXPECT_EQ(closed, 1);
}

// Every line of the details shows whole: the card widens to the widest line where there is room, and where there is
// not, a line breaks at its words rather than losing a figure.
TEST_F(MenuPanelTest, TheDetailsShowEveryLineWhole) {
    const std::vector<std::string> lines{"Speech recognition: CPU 12.5% · GPU 30.2% · 27 MB",
                                         "Language model: CPU 102.5% · GPU 80.0% · 1.26 GB", "Tolvex: CPU 2% · 27 MB"};
    struct Row {
        int iconX;  // the panel stands near it; the details go where the room is
        bool wide;
    };
    for (const Row& row : std::vector<Row>{{1200, true}, {250, false}}) {
        SCOPED_TRACE(row.iconX);
        const QRect narrow(0, 0, 600, 768);
        MenuPanel placed([&](const QRect&) { return std::optional<QRect>(row.wide ? area : narrow); });
        placed.toggle(QRect(row.iconX, 0, 24, 24), card());
        placed.toggleLoadDetails(QRect(row.iconX, 100, 329, 30), lines);
        ASSERT_TRUE(placed.details());
        // Lets the layouts give the labels their final sizes before these are measured.
        QApplication::processEvents();
        const auto labels = placed.details()->findChildren<KitLabel*>();
        ASSERT_EQ(labels.size(), lines.size());
        for (const KitLabel* label : labels) {
            SCOPED_TRACE(label->text());
            if (row.wide) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << "on one line";
            } else {
                // The room beside the menu card in the narrow area: 600 - 329 - 12 = 259. The
                // lines must wrap there, so the height is checked against what that width needs.
                EXPECT_LE(placed.details()->width(), 600 - 329 - 12);
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "its lines all shown";
            }
        }
        if (row.wide) {
            EXPECT_GT(placed.details()->width(), 300);
        }
        placed.close();
    }
}

}  // namespace
}  // namespace tolvex::test
