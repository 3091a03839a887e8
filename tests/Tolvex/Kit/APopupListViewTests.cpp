#include <QAccessible>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Style/A.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using Kind = AMenuEntry::Kind;

AMenuEntry entry(int id, Kind kind, std::string title, bool enabled = true, bool checked = false) {
    AMenuEntry entry;
    entry.id = id;
    entry.kind = kind;
    entry.title = std::move(title);
    entry.enabled = enabled;
    entry.checked = checked;
    return entry;
}

std::vector<AMenuEntry> items(int count, std::optional<int> checked = std::nullopt) {
    std::vector<AMenuEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(entry(i, Kind::item, "Item " + std::to_string(i), true, i == checked));
    return entries;
}

// A view shown on its own at 240 wide and its natural height, recording what it reports.
class PopupListViewTest : public test::KitFixture {
protected:
    void show(std::vector<AMenuEntry> entries, double maxHeight = 440) {
        view_ = std::make_unique<APopupListView>(std::move(entries), maxHeight, [this](const AMenuEntry* entry) {
            reported_.push_back(entry ? std::optional(entry->id) : std::nullopt);
        });
        view_->setFixedSize(240, view_->heightFor(240));
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        QApplication::processEvents();
    }

    QWidget* rows() const { return view_->scrollArea()->widget(); }
    QPoint rowCentre(int id) const { return view_->rowRect(id).center(); }

    std::unique_ptr<APopupListView> view_;
    std::vector<std::optional<int>> reported_;
};

TEST_F(PopupListViewTest, AnEmptyListIsACardOfPaddingAlone) {
    show({});
    EXPECT_EQ(view_->height(), 12);
    for (const int key : {Qt::Key_Down, Qt::Key_Return}) EXPECT_TRUE(view_->handleKey(key));
    EXPECT_TRUE(reported_.empty());
    const auto image = test::grabbed(*view_);
    EXPECT_TRUE(test::near(image.pixelColor(120, 6), resolve(A::pop, Appearance::light, Skin::aurora)));
}

TEST_F(PopupListViewTest, OnlyMoreThanTwelveItemsGetTheSearchRow) {
    auto twelve = items(12);
    twelve.push_back(entry(50, Kind::header, "Header"));
    twelve.push_back(entry(51, Kind::separator, "not shown"));
    show(twelve, 1000);
    EXPECT_EQ(view_->searchField(), nullptr);
    const int withoutSearch = view_->heightFor(240);

    auto thirteen = twelve;
    thirteen.push_back(entry(12, Kind::item, "Disabled", false));
    show(thirteen, 1000);
    ASSERT_NE(view_->searchField(), nullptr);
    EXPECT_TRUE(view_->searchField()->hasFocus());
    EXPECT_EQ(view_->heightFor(240), withoutSearch + view_->rowRect(12).height() + 44);
}

TEST_F(PopupListViewTest, RowsHaveTheirKindsHeights) {
    auto entries = items(2);
    entries.push_back(entry(10, Kind::separator, "ignored"));
    entries[1].detail = "A second line";
    const auto word = [](char letter) { return std::string(400, letter); };
    auto wide = entry(20, Kind::item, word('w') + " " + word('x') + " " + word('y'));
    entries.push_back(wide);
    show(entries);
    EXPECT_EQ(view_->rowRect(0).height(), 30);  // the minimum
    EXPECT_EQ(view_->rowRect(10).height(), 11);
    EXPECT_EQ(view_->rowRect(0).left(), 6);
    EXPECT_EQ(view_->rowRect(0).width(), 240 - 12);
    EXPECT_GT(view_->rowRect(20).height(), 30);
    EXPECT_LT(view_->rowRect(20).height(), 60);  // two lines at most
}

TEST_F(PopupListViewTest, TheHighlightedRowIsFilledAndADisabledOneNot) {
    auto entries = items(3);
    entries[2].enabled = false;
    entries[2].checked = true;  // the first highlight, but not drawn as one
    show(entries);
    EXPECT_EQ(view_->model().highlighted(), 2);
    const auto sel = resolve(A::sel, Appearance::light, Skin::aurora);
    const auto pop = resolve(A::pop, Appearance::light, Skin::aurora);
    const auto at = [&](int id) {
        const QPoint point = rows()->mapTo(view_.get(), view_->rowRect(id).topLeft() + QPoint(4, 15));
        return test::grabbed(*view_).pixelColor(point);
    };
    EXPECT_TRUE(test::near(at(2), pop, 6)) << at(2).name().toStdString();
    view_->handleKey(Qt::Key_Down);
    EXPECT_EQ(view_->model().highlighted(), 0);
    EXPECT_TRUE(test::near(at(0), sel, 6)) << at(0).name().toStdString();
    EXPECT_TRUE(test::near(at(1), pop, 6));
}

TEST_F(PopupListViewTest, HoverHighlightsEnabledItemsAndAClickPicksThem) {
    std::vector<AMenuEntry> entries{entry(0, Kind::header, "Header"), entry(1, Kind::item, "One"),
                                    entry(2, Kind::item, "Disabled", false), entry(3, Kind::item, "Three")};
    show(entries);
    EXPECT_EQ(view_->model().highlighted(), 1);
    QTest::mouseMove(rows(), rowCentre(3));
    EXPECT_EQ(view_->model().highlighted(), 3);
    for (const int id : {2, 0}) {
        QTest::mouseMove(rows(), rowCentre(id));
        EXPECT_EQ(view_->model().highlighted(), 3);  // leaving a row keeps its highlight
        QTest::mouseClick(rows(), Qt::LeftButton, {}, rowCentre(id));
    }
    EXPECT_TRUE(reported_.empty());
    QTest::mouseClick(rows(), Qt::LeftButton, {}, view_->rowRect(1).topLeft() + QPoint(1, 1));
    EXPECT_EQ(reported_, std::vector<std::optional<int>>{1});
}

TEST_F(PopupListViewTest, EscapeReportsNoEntry) {
    show(items(2));
    QTest::keyClick(view_.get(), Qt::Key_Escape);
    EXPECT_EQ(reported_, std::vector<std::optional<int>>{std::nullopt});
}

TEST_F(PopupListViewTest, TheFirstCheckedRowIsCentredAndTheHighlightKeptInView) {
    show(items(40, 30), 200);
    auto* scroll = view_->scrollArea();
    const int visibleMiddle = scroll->verticalScrollBar()->value() + scroll->viewport()->height() / 2;
    EXPECT_NEAR(visibleMiddle, view_->rowRect(30).center().y(), 2);

    view_->handleKey(Qt::Key_Down);  // 31: already in view, nothing scrolls
    EXPECT_NEAR(scroll->verticalScrollBar()->value() + scroll->viewport()->height() / 2, visibleMiddle, 1);
    for (int i = 0; i < 9; ++i) view_->handleKey(Qt::Key_Down);
    EXPECT_EQ(view_->model().highlighted(), 39);
    const int bottom = scroll->verticalScrollBar()->value() + scroll->viewport()->height();
    EXPECT_GE(bottom, view_->rowRect(39).bottom());
    EXPECT_LE(bottom, view_->rowRect(39).bottom() + 8);  // by the least amount
}

// What assistive tools read: the rows are a list, each row a child of it in the order shown.
class PopupListAccessibility : public PopupListViewTest {
protected:
    QAccessibleInterface* list() const { return QAccessible::queryAccessibleInterface(rows()); }
    QAccessibleInterface* row(int index) const { return list()->child(index); }
    static QString name(QAccessibleInterface* row) { return row->text(QAccessible::Name); }

    // Five rows of every kind: a header, a checked item, a disabled one, a separator and one with a detail.
    void showMixed() {
        auto detailed = entry(4, Kind::item, "日本語 😀");
        detailed.detail = "Japanese";
        show({entry(0, Kind::header, "Языки"), entry(1, Kind::item, "English", true, true),
              entry(2, Kind::item, "Русский", false), entry(3, Kind::separator, "not shown"), detailed});
    }
};

TEST_F(PopupListAccessibility, TheRowsAreAListOfItemsNamedByTheirTitles) {
    showMixed();
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->role(), QAccessible::List);
    ASSERT_EQ(list()->childCount(), 5);
    struct Row {
        QAccessible::Role role;
        const char* name;
        bool checked;
        bool disabled;
        bool focused;
    };
    const std::vector<Row> expected{{QAccessible::StaticText, "Языки", false, false, false},
                                    {QAccessible::ListItem, "English", true, false, true},
                                    {QAccessible::ListItem, "Русский", false, true, false},
                                    {QAccessible::Separator, "", false, false, false},
                                    {QAccessible::ListItem, "日本語 😀", false, false, false}};
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        auto* child = row(index);
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(child->isValid());
        EXPECT_EQ(child->role(), expected[index].role);
        EXPECT_EQ(name(child), QString::fromUtf8(expected[index].name));
        EXPECT_EQ(child->state().checked, expected[index].checked);
        EXPECT_EQ(child->state().disabled, expected[index].disabled);
        EXPECT_EQ(child->state().focused, expected[index].focused);
        EXPECT_EQ(child->state().selected, expected[index].focused);
        EXPECT_EQ(child->parent(), list());
        EXPECT_EQ(list()->indexOfChild(child), index);
        EXPECT_EQ(row(index), child);  // one interface per row
    }
    EXPECT_TRUE(row(1)->state().checkable);
    EXPECT_EQ(row(4)->text(QAccessible::Description), "Japanese");
    EXPECT_EQ(list()->focusChild(), row(1));
    const QRect detailed(rows()->mapToGlobal(view_->rowRect(4).topLeft()), view_->rowRect(4).size());
    EXPECT_EQ(row(4)->rect(), detailed);
    EXPECT_EQ(list()->childAt(detailed.center().x(), detailed.center().y()), row(4));
}

// That the move is also announced to listening tools is seen on a desktop (PopupListIntegrationTests): offscreen
// Qt has no accessibility back end to turn on.
TEST_F(PopupListAccessibility, AMovedHighlightMakesTheNewRowTheFocusedAndSelectedOne) {
    showMixed();
    view_->handleKey(Qt::Key_Down);  // past the disabled row to the last item
    EXPECT_TRUE(row(4)->state().focused);
    EXPECT_TRUE(row(4)->state().selected);
    EXPECT_FALSE(row(1)->state().focused);
    EXPECT_FALSE(row(1)->state().selected);
    EXPECT_EQ(list()->focusChild(), row(4));
}

// A list drawn in a page keeps its highlight selected, but only the list that has the keys has a focused row.
TEST_F(PopupListAccessibility, OnlyAListWithTheFocusHasAFocusedRow) {
    showMixed();
    ASSERT_TRUE(row(1)->state().focused);
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    elsewhere.setFocus();
    EXPECT_FALSE(row(1)->state().focused);
    EXPECT_TRUE(row(1)->state().selected);
    view_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));
    EXPECT_TRUE(row(1)->state().focused);
}

TEST_F(PopupListAccessibility, PressingARowPicksItUnlessItIsDisabled) {
    showMixed();
    auto* disabled = row(2)->actionInterface();
    ASSERT_NE(disabled, nullptr);
    EXPECT_TRUE(disabled->actionNames().isEmpty());
    disabled->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(reported_.empty());
    auto* item = row(4)->actionInterface();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    item->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(reported_, std::vector<std::optional<int>>{4});
}

TEST_F(PopupListAccessibility, AQueryLeavesOnlyTheMatchingRowsAsChildren) {
    show(items(13));
    auto* first = row(0);
    ASSERT_NE(view_->searchField(), nullptr);
    view_->searchField()->setText("item 12");
    ASSERT_EQ(list()->childCount(), 1);
    EXPECT_EQ(name(row(0)), "Item 12");
    EXPECT_TRUE(row(0)->state().focused);
    EXPECT_FALSE(first->isValid());  // the row is no longer on view
    EXPECT_EQ(list()->indexOfChild(first), -1);
}

}  // namespace
}  // namespace tolvex
