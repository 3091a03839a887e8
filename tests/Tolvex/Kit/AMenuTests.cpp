#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Popups/APopupList.hpp"
#include "Kit/Popups/MenuAnchor.hpp"
#include "Kit/Popups/PopUpMenu.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/qt/DrivenWindow.hpp"

namespace tolvex {
namespace {

class MenuTest : public test::KitFixture {
protected:
    test::DrivenWindow window_{{300, 200}};
};

TEST_F(MenuTest, AnAnchorHasAViewOnlyWhileItsWidgetIsOnScreen) {
    MenuAnchor empty;
    EXPECT_EQ(empty.view(), nullptr);
    auto* button = new QPushButton("Pick");
    window_.column()->addWidget(button);
    MenuAnchor anchor(button);
    EXPECT_EQ(anchor.view(), nullptr);  // not shown yet
    window_.showActive();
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
    window_.column()->addWidget(menu);
    menu->click();  // not on screen: nothing opens, nothing is built
    EXPECT_EQ(built, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    window_.showActive();
    for (int press = 1; press <= 2; ++press) {
        window_.click(menu);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::activePopupWidget()->width(), 320);
        EXPECT_EQ(built, press);
        window_.key(Qt::Key_Return);
    }
    EXPECT_EQ(picked, (std::vector<std::string>{"Rename 1", "Rename 2"}));
}

TEST_F(MenuTest, PopUpMenuWritesThePickedValueAfterTheListCloses) {
    auto* button = new QPushButton("Language");
    window_.column()->addWidget(button);
    window_.showActive();
    std::vector<DSOption<std::string>> options{
        DSOption<std::string>::header("Languages"), DSOption<std::string>::item("en", "English"),
        DSOption<std::string>::item("ru", "Русский"), DSOption<std::string>::item("ja", "日本語")};
    std::string selection = "ru";
    bool open = true;
    popUpMenu<std::string>(button, options, selection, [&](const std::string& value) {
        selection = value;
        open = QApplication::activePopupWidget() != nullptr;
    });
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget()->width(), std::max(200, button->width()));
    window_.key(Qt::Key_Down);  // from the checked row
    window_.key(Qt::Key_Return);
    EXPECT_EQ(selection, "ja");
    EXPECT_FALSE(open);
}

TEST_F(MenuTest, AnchorNamesFindControlsAndChangeNothingElse) {
    auto* first = uiAnchor(new QPushButton("English"), "select:English");
    auto* second = uiAnchor(new QPushButton("Русский"), "select:English");
    window_.column()->addWidget(first);
    window_.column()->addWidget(second);
    EXPECT_EQ(first->text(), "English");
    EXPECT_EQ(window_.findChild<QPushButton*>("select:English"), first);
    EXPECT_EQ(window_.findChildren<QPushButton*>("select:English").size(), 2);
    uiAnchor(second, "segment:Режим");
    EXPECT_EQ(window_.findChild<QWidget*>("segment:Режим"), second);
}

}  // namespace
}  // namespace tolvex
