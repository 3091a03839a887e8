#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kit/Popups/APopupList.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Style/A.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

AMenuEntry item(int id, std::string title, std::function<void()> action = {}) {
    AMenuEntry entry;
    entry.id = id;
    entry.title = std::move(title);
    entry.action = std::move(action);
    return entry;
}

// A window that records being told it lost the focus to a list that has closed.
class OwnerWindow : public QWidget, public PopupOwner {
public:
    void popupOwnerResigned() override { ++resigned; }
    int resigned = 0;
};

// A window with two buttons, shown and active; the list opens under the first.
class PopupListTest : public test::KitFixture {
protected:
    PopupListTest() {
        auto* layout = new QVBoxLayout(&window_);
        anchor_ = new QPushButton("Language");
        other_ = new QPushButton("Other");
        layout->addWidget(other_);  // above, where the list does not cover it
        layout->addWidget(anchor_);
        window_.setGeometry(100, 100, 300, 200);
        window_.show();
        window_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    ~PopupListTest() override {
        if (auto* panel = QApplication::activePopupWidget()) panel->close();
        QApplication::processEvents();
    }

    static QWidget* panel() { return QApplication::activePopupWidget(); }
    // A key as the window system delivers it, to the owner window: the list's keyboard grab takes it.
    void key(Qt::Key key) { QTest::keyClick(window_.windowHandle(), key); }
    // Typing text that QTest's key table cannot spell (Cyrillic, CJK).
    static void type(QWidget* widget, const QString& text) {
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
    }
    static APopupListView* view() { return panel() ? panel()->findChild<APopupListView*>() : nullptr; }

    // Three items, each recording its title when picked.
    std::vector<AMenuEntry> recorded() {
        std::vector<AMenuEntry> entries;
        for (const char* title : {"English", "Русский", "日本語"})
            entries.push_back(item(int(entries.size()), title, [this, title] { picked_.push_back(title); }));
        return entries;
    }

    OwnerWindow window_;
    QPushButton* anchor_;
    QPushButton* other_;
    std::vector<std::string> picked_;
};

TEST_F(PopupListTest, OpensUnderItsWidgetAndNamesItsOwner) {
    APopupList::show(anchor_, recorded());
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(panel()->isVisible());
    const QPoint corner = anchor_->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(panel()->geometry().left(), corner.x());
    EXPECT_EQ(panel()->geometry().top(), corner.y() + anchor_->height() + 4);
    EXPECT_EQ(panel()->width(), std::max(200, anchor_->width()));
    EXPECT_EQ(APopupList::openOwner(), &window_);
}

TEST_F(PopupListTest, ArrowsThenReturnRunTheActionAfterTheListHasClosed) {
    bool closedFirst = false;
    auto entries = recorded();
    QPointer<QWidget> shown;
    entries[1].action = [&] {
        closedFirst = shown && !shown->isVisible() && QApplication::activePopupWidget() == nullptr &&
                      APopupList::openOwner() == nullptr && QApplication::activeWindow() == &window_;
        APopupList::show(other_, recorded());  // an action may open another list
    };
    APopupList::show(anchor_, entries);
    shown = panel();
    // The keys go to whichever window has them: the list has grabbed the keyboard.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(closedFirst);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(APopupList::openOwner(), &window_);
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_EQ(picked_, std::vector<std::string>{"English"});
}

TEST_F(PopupListTest, EscapeRunsNothingAndGivesTheOwnerTheFocusBack) {
    APopupList::show(anchor_, recorded());
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(APopupList::openOwner(), nullptr);
    EXPECT_TRUE(picked_.empty());
    EXPECT_EQ(QApplication::activeWindow(), &window_);
    EXPECT_EQ(window_.resigned, 0);
}

// A list closed from the keyboard hands the focus to the control it dropped from, so the keys go on from there; a pick
// with the mouse leaves the focus where it was.
TEST_F(PopupListTest, AListClosedByAKeyGivesItsControlTheFocus) {
    struct Case {
        const char* name;
        std::function<void()> close;
        QWidget* focused;
    };
    const auto clickRow = [this] {
        QWidget* rows = view()->scrollArea()->widget();
        QTest::mouseClick(panel()->windowHandle(), Qt::LeftButton, {},
                          rows->mapTo(panel(), view()->rowRect(2).center()));
    };
    for (const Case& test :
         {Case{"escape", [this] { key(Qt::Key_Escape); }, anchor_},
          Case{"return", [this] { key(Qt::Key_Return); }, anchor_}, Case{"mouse pick", clickRow, other_}}) {
        SCOPED_TRACE(test.name);
        other_->setFocus();
        APopupList::show(anchor_, recorded());
        ASSERT_NE(view(), nullptr);
        test.close();
        QApplication::processEvents();
        EXPECT_EQ(panel(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), test.focused);
    }
}

TEST_F(PopupListTest, APressOutsideClosesTheListAndPicksNothing) {
    APopupList::show(anchor_, recorded());
    ASSERT_NE(panel(), nullptr);
    QTest::mousePress(window_.windowHandle(), Qt::LeftButton, {}, other_->mapTo(&window_, other_->rect().center()));
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(APopupList::openOwner(), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(picked_.empty());
    EXPECT_EQ(window_.resigned, 0);  // the press went to the owner itself
}

// The press that closes the list still reaches the button under the pointer, so its release completes one click:
// on another button of the owner, or in another of the app's windows, which then takes the focus.
TEST_F(PopupListTest, AClickOnAnotherButtonClosesTheListAndClicksItOnce) {
    QWidget second;
    auto* far = new QPushButton("Far", &second);
    second.setGeometry(600, 100, 200, 100);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    struct Case {
        const char* name;
        QPushButton* button;
        QWidget* window;
    };
    for (const Case& test : {Case{"owner", other_, &window_}, Case{"second window", far, &second}}) {
        SCOPED_TRACE(test.name);
        int clicks = 0;
        const auto counted = QObject::connect(test.button, &QPushButton::clicked, [&] { ++clicks; });
        APopupList::show(anchor_, recorded());
        ASSERT_NE(panel(), nullptr);
        QApplication::processEvents();  // the list is up before the user reaches the button
        const QPoint spot = test.button->mapTo(test.window, test.button->rect().center());
        QTest::mouseClick(test.window->windowHandle(), Qt::LeftButton, {}, spot);
        EXPECT_EQ(panel(), nullptr);
        EXPECT_EQ(APopupList::openOwner(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == test.window; }));
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(test.button->isDown());
        EXPECT_TRUE(picked_.empty());
        QObject::disconnect(counted);
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
}

// A quick click outside the list can have its release taken by the list's pointer grab after the press closed the
// list: the list's window stays until then and hands the release to the button pressed through it.
TEST_F(PopupListTest, AReleaseTakenByTheClosedListStillCompletesTheClick) {
    int clicks = 0;
    QObject::connect(other_, &QPushButton::clicked, [&] { ++clicks; });
    APopupList::show(anchor_, recorded());
    ASSERT_NE(panel(), nullptr);
    QApplication::processEvents();
    const QPointer<QWindow> list = panel()->windowHandle();
    const QPoint spot = list->mapFromGlobal(other_->mapToGlobal(other_->rect().center()));
    QTest::mousePress(list, Qt::LeftButton, {}, spot);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_TRUE(other_->isDown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(list.isNull()) << "the release has no window to come to";
    QTest::mouseRelease(list, Qt::LeftButton, {}, spot);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(other_->isDown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull()) << "the closed list's window stays after the release";
    EXPECT_TRUE(picked_.empty());
}

// The widget the list drops from opens it on a click, as a dropdown does: a click on it while the list is open
// closes the list and leaves it closed.
TEST_F(PopupListTest, AClickOnItsOwnWidgetOnlyClosesTheList) {
    int opened = 0;
    QObject::connect(anchor_, &QPushButton::clicked, [&] {
        ++opened;
        APopupList::show(anchor_, recorded());
    });
    QTest::mouseClick(anchor_, Qt::LeftButton);
    ASSERT_NE(panel(), nullptr);
    QApplication::processEvents();
    QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, anchor_->mapTo(&window_, anchor_->rect().center()));
    QApplication::processEvents();
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(APopupList::openOwner(), nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(anchor_->isDown());
    EXPECT_TRUE(picked_.empty());
}

TEST_F(PopupListTest, APressInsideKeepsTheListOpen) {
    auto entries = recorded();
    entries[1].enabled = false;
    APopupList::show(anchor_, entries);
    ASSERT_NE(view(), nullptr);
    QWidget* rows = view()->scrollArea()->widget();
    const QPoint disabled = rows->mapTo(panel(), view()->rowRect(1).center());
    QTest::mouseClick(panel()->windowHandle(), Qt::LeftButton, {}, disabled);
    EXPECT_NE(panel(), nullptr);
    QTest::mouseClick(panel()->windowHandle(), Qt::LeftButton, {}, rows->mapTo(panel(), view()->rowRect(2).center()));
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(picked_, std::vector<std::string>{"日本語"});
}

TEST_F(PopupListTest, ASecondListClosesTheFirstAsElsewhere) {
    QWidget second;
    auto* button = new QPushButton("Second", &second);
    second.setGeometry(500, 100, 200, 100);
    second.show();
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    APopupList::show(anchor_, recorded());
    QPointer<QWidget> first = panel();
    APopupList::show(button, recorded());
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_NE(panel(), first.data());
    EXPECT_EQ(APopupList::openOwner(), &second);
    // Not a pick: the first owner does not get the focus back and hears one turn later that it lost it.
    EXPECT_EQ(window_.resigned, 0);
    QApplication::processEvents();
    EXPECT_EQ(window_.resigned, 1);
    EXPECT_NE(QApplication::activeWindow(), &window_);
    EXPECT_TRUE(picked_.empty());
}

TEST_F(PopupListTest, AWidgetNotOnScreenOpensNothingAndClosesTheOpenList) {
    APopupList::show(anchor_, recorded());
    QPushButton hidden("Hidden");
    APopupList::show(&hidden, recorded());
    QApplication::processEvents();
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(APopupList::openOwner(), nullptr);
    APopupList::show(nullptr, recorded());
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(PopupListTest, ThirteenItemsFilterAsYouType) {
    std::vector<AMenuEntry> entries;
    for (const char* title : {"English", "Русский", "Українська", "Беларуская", "Deutsch", "Français", "Español",
                              "Italiano", "日本語", "中文", "한국어", "Ελληνικά", "Emoji 😀"})
        entries.push_back(item(int(entries.size()), title, [this, title] { picked_.push_back(title); }));
    APopupList::show(anchor_, entries);
    ASSERT_NE(view(), nullptr);
    auto* field = view()->searchField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->placeholderText(), "Search");
    const int height = panel()->height();

    type(field, "СКИЙ");
    EXPECT_EQ(view()->model().shown().size(), 1u);
    EXPECT_EQ(panel()->height(), height);  // never resized by a query
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(picked_, std::vector<std::string>{"Русский"});
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(PopupListTest, ThePromptIsTheOneTheAppSet) {
    APopupList::setSearchPrompt("Поиск");
    std::vector<AMenuEntry> entries;
    for (int i = 0; i < 13; ++i) entries.push_back(item(i, "Item " + std::to_string(i)));
    APopupList::show(anchor_, entries);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->searchField()->placeholderText(), "Поиск");
    APopupList::setSearchPrompt("Search");
}

}  // namespace
}  // namespace tolvex
