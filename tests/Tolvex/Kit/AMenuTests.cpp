#include "Kit/Popups/AMenu.hpp"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kit/Popups/APopupList.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Popups/MenuAnchor.hpp"
#include "Kit/Popups/PopUpMenu.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

class MenuTest : public test::KitFixture {
protected:
    MenuTest() {
        layout_ = new QVBoxLayout(&window_);
        window_.setGeometry(100, 100, 300, 200);
    }

    ~MenuTest() override {
        if (auto* panel = QApplication::activePopupWidget()) panel->close();
        QApplication::processEvents();
    }

    void showWindow() {
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    void key(Qt::Key key) { QTest::keyClick(window_.windowHandle(), key); }

    QWidget window_;
    QVBoxLayout* layout_;
};

TEST_F(MenuTest, AnAnchorHasAViewOnlyWhileItsWidgetIsOnScreen) {
    MenuAnchor empty;
    EXPECT_EQ(empty.view(), nullptr);
    auto* button = new QPushButton("Pick");
    layout_->addWidget(button);
    MenuAnchor anchor(button);
    EXPECT_EQ(anchor.view(), nullptr);  // not shown yet
    showWindow();
    EXPECT_EQ(anchor.view(), button);
    delete button;
    EXPECT_EQ(anchor.view(), nullptr);
}

TEST_F(MenuTest, AMenuBuildsItsEntriesAtEachPress) {
    int built = 0;
    std::vector<std::string> picked;
    auto entries = [&] {
        ++built;
        AMenuEntry entry;
        entry.title = "Rename " + std::to_string(built);
        entry.action = [&picked, title = entry.title] { picked.push_back(title); };
        return std::vector<AMenuEntry>{entry};
    };
    auto* menu = new AMenu(entries, new KitLabel("More"), 320);
    layout_->addWidget(menu);
    menu->click();  // not on screen: nothing opens, nothing is built
    EXPECT_EQ(built, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    showWindow();
    for (int press = 1; press <= 2; ++press) {
        QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, menu->mapTo(&window_, menu->rect().center()));
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::activePopupWidget()->width(), 320);
        EXPECT_EQ(built, press);
        key(Qt::Key_Return);
    }
    EXPECT_EQ(picked, (std::vector<std::string>{"Rename 1", "Rename 2"}));
}

TEST_F(MenuTest, PopUpMenuWritesThePickedValueAfterTheListCloses) {
    auto* button = new QPushButton("Language");
    layout_->addWidget(button);
    showWindow();
    std::vector<DSOption<std::string>> options{DSOption<std::string>::header("Languages"),
                                               DSOption<std::string>::item("en", "English"),
                                               DSOption<std::string>::item("ru", "Русский"),
                                               DSOption<std::string>::item("ja", "日本語")};
    std::string selection = "ru";
    bool open = true;
    popUpMenu<std::string>(button, options, selection, [&](const std::string& value) {
        selection = value;
        open = QApplication::activePopupWidget() != nullptr;
    });
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget()->width(), std::max(200, button->width()));
    key(Qt::Key_Down);  // from the checked row
    key(Qt::Key_Return);
    EXPECT_EQ(selection, "ja");
    EXPECT_FALSE(open);
}

TEST_F(MenuTest, AnchorNamesFindControlsAndChangeNothingElse) {
    auto* first = uiAnchor(new QPushButton("English"), "select:English");
    auto* second = uiAnchor(new QPushButton("Русский"), "select:English");
    layout_->addWidget(first);
    layout_->addWidget(second);
    EXPECT_EQ(first->text(), "English");
    EXPECT_EQ(window_.findChild<QPushButton*>("select:English"), first);
    EXPECT_EQ(window_.findChildren<QPushButton*>("select:English").size(), 2);
    uiAnchor(second, "segment:Режим");
    EXPECT_EQ(window_.findChild<QWidget*>("segment:Режим"), second);
}

}  // namespace
}  // namespace tolvex
