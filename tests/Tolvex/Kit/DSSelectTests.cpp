/*
 * These tests check what a select shows for a bound value, how size, skin and look shape it, and
 * how a pick in its open list gets back to the binding. The first tests build the select without a
 * window and ask it directly for its text, icon, name, font and size hints, or paint it into an
 * image. Only the last one needs a real window, because the list opens just for a select that is
 * on screen. They mostly share one list of options, built to hold awkward neighbours.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Kit/DS/DSSelect.hpp"
#include "Tolvex/Kit/HeldValue.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/qt/DrivenWindow.hpp"

namespace tolvex {
namespace {

using test::painted;
using TextOption = DSOption<std::string>;

using SelectChoice = test::Held<std::string>;

// The list sets traps for the lookup: a header reading "ru" stands before the item with that
// value, one item has no value at all, two items share "ru", and a separator ends it.
std::vector<TextOption> languages() {
    return {TextOption::header("ru"),
            {DSOptionKind::item, std::nullopt, "Без значения", true, std::nullopt, std::nullopt, std::nullopt},
            TextOption::item("ru", "Русский", true, "character.bubble"),
            TextOption::item("ja", "日本語 🇯🇵"),
            TextOption::item("ru", "Второй русский", true, "mic"),
            TextOption::separator()};
}

class DSSelects : public test::KitFixture {};

TEST_F(DSSelects, ShowsTheFirstMatchingItemUnlessOverridden) {
    struct Case {
        const char* name;
        std::string selection;
        // Given by position, the look is label, icon, prefix. An absent entry falls back to the
        // matching item, while one that is present overrides it even when empty.
        DSSelectLook look;
        std::string text;
        std::optional<std::string> icon;
        std::string anchor;
    };
    // The name is "select:", then the prefix and a space if there is a prefix, then the shown
    // text. With no match and the prefix "Язык" the text is empty, so the name ends in that space.
    const Case cases[] = {
        {"first of two equal values", "ru", {}, "Русский", "character.bubble", "select:Русский"},
        {"no match", "de", {}, "", std::nullopt, "select:"},
        {"no match with a prefix", "de", {std::nullopt, std::nullopt, "Язык"}, "", std::nullopt, "select:Язык "},
        {"no match with a label and icon",
         "de",
         {"Выбрать", "sparkles", std::nullopt},
         "Выбрать",
         "sparkles",
         "select:Выбрать"},
        {"label whatever the selection", "ja", {"Язык речи"}, "Язык речи", std::nullopt, "select:Язык речи"},
        {"empty icon shows none", "ru", {std::nullopt, ""}, "Русский", std::nullopt, "select:Русский"},
        {"prefix and a CJK title",
         "ja",
         {std::nullopt, std::nullopt, "Язык"},
         "日本語 🇯🇵",
         std::nullopt,
         "select:Язык 日本語 🇯🇵"},
    };
    for (const auto& entry : cases) {
        SelectChoice choice{entry.selection};
        DSSelect<std::string> select(choice.binding(), languages(), DSSize::md, entry.look);
        EXPECT_EQ(select.shownText(), entry.text) << entry.name;
        // An empty icon name in the look counts as no icon and not as an empty one: it hides the
        // "character.bubble" of the matching item.
        EXPECT_EQ(select.shownIcon(), entry.icon) << entry.name;
        EXPECT_EQ(select.objectName().toStdString(), entry.anchor) << entry.name;
    }
}

TEST_F(DSSelects, AnEmptyPrefixIsPresentAndMakesTheTitleSemibold) {
    SelectChoice choice{"ja"};
    DSSelect<std::string> plain(choice.binding(), languages(), DSSize::sm);
    DSSelect<std::string> prefixed(choice.binding(), languages(), DSSize::sm, {std::nullopt, std::nullopt, ""});
    EXPECT_EQ(plain.titleFont().weight(), QFont::Normal);
    // The weight depends on whether a prefix is present, not on its length, so passing an empty
    // string is not the same as passing none.
    EXPECT_EQ(prefixed.titleFont().weight(), QFont::DemiBold);
    EXPECT_EQ(prefixed.objectName().toStdString(), "select: 日本語 🇯🇵");
    // The empty prefix still takes its place, with a gap, before the title.
    EXPECT_GT(prefixed.minimumSizeHint().width(), plain.minimumSizeHint().width());
}

TEST_F(DSSelects, HeightsFollowTheSize) {
    SelectChoice choice{"ru"};
    for (const auto& [size, height, font] : {std::tuple{DSSize::sm, 28, 12}, std::tuple{DSSize::md, 32, 13}}) {
        DSSelect<std::string> select(choice.binding(), languages(), size);
        EXPECT_EQ(select.sizeHint().height(), height);
        EXPECT_EQ(select.font().pixelSize(), font);
    }
}

TEST_F(DSSelects, ALongTitleWrapsToTwoLinesAndKeepsItsHeight) {
    SelectChoice choice{"long"};
    DSSelect<std::string> select(
        choice.binding(), {TextOption::item("long", "Очень длинное название устройства ввода звука")}, DSSize::sm);
    // At its preferred width the title stays on one line and the select keeps the small height of
    // 28. Only 40 pixels over the minimum are too few for this title, so it wraps and the select
    // must grow.
    EXPECT_EQ(select.heightForWidth(select.sizeHint().width()), 28);
    EXPECT_GT(select.heightForWidth(select.minimumSizeHint().width() + 40), 28);
}

TEST_F(DSSelects, RadiusFollowsSizeSkinAndLook) {
    struct Case {
        DSSize size;
        Skin skin;
        bool plain;
        double radius;
    };
    // A radius of 100 is more than half of either height, 28 or 32, and so stands for a capsule.
    // Graphite gives 6 whatever the size or look, while in aurora a plain look turns the medium 12
    // into a capsule.
    const Case cases[] = {{DSSize::sm, Skin::aurora, false, 100}, {DSSize::md, Skin::aurora, false, 12},
                          {DSSize::md, Skin::indigo, false, 10},  {DSSize::sm, Skin::indigo, false, 100},
                          {DSSize::sm, Skin::graphite, false, 6}, {DSSize::md, Skin::graphite, false, 6},
                          {DSSize::md, Skin::aurora, true, 100},  {DSSize::md, Skin::graphite, true, 6}};
    SelectChoice choice{"ru"};
    for (const auto& entry : cases) {
        Skins::setCurrent(entry.skin);
        DSSelect<std::string> select(choice.binding(), languages(), entry.size, {.plain = entry.plain});
        EXPECT_EQ(select.cornerRadius(), entry.radius) << rawValue(entry.skin);
    }
}

TEST_F(DSSelects, TheBorderedFieldIsACapsuleInAuroraAndSquarerInGraphite) {
    SelectChoice choice{"ru"};
    for (const auto skin : {Skin::aurora, Skin::graphite}) {
        Skins::setCurrent(skin);
        DSSelect<std::string> select(choice.binding(), languages(), DSSize::sm);
        select.resize(select.sizeHint());
        // At a height of 28 the capsule's radius is 14, and the centre of pixel (3, 3) is about
        // 14.8 from the centre of that curve, just outside.
        const auto image = painted(select);
        // A capsule leaves its corners clear; radius 6 covers a point 3 pixels in from the corner.
        EXPECT_EQ(image.pixelColor(3, 3).alpha() > 0, skin == Skin::graphite) << rawValue(skin);
        // Without this check a select that painted nothing would pass as a capsule, since its
        // corner would be clear too.
        EXPECT_GT(image.pixelColor(6, select.height() / 2).alpha(), 100) << rawValue(skin);
    }
}

class DSSelectList : public DSSelects {
protected:
    // A member of the fixture, so each test gets a new window and no popup or focus carries over
    // from another.
    test::DrivenWindow window_{{320, 160}};
};

TEST_F(DSSelectList, APickThroughTheOpenListWritesTheBinding) {
    SelectChoice choice{"ru"};
    auto* select = new DSSelect<std::string>(choice.binding(), languages(), DSSize::md, {.prefix = "Язык"});
    select->click();  // not on screen yet: nothing opens
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    window_.column()->addWidget(select);
    // The window is shown and made active before the click, so that the key presses that follow
    // have somewhere to go.
    window_.showActive();
    window_.click(select);
    // If no list opened, the keys below would have nothing to act on, so the test stops here.
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // The list opens on the first "ru" item, so one step down reaches "ja". Moving along the rows
    // writes nothing, which is why the count below is exactly 1 after Return.
    window_.key(Qt::Key_Down);  // from the checked row to the next item
    window_.key(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(choice.value, "ja");
    EXPECT_EQ(choice.writes, 1);
    // The name is built from the shown text, so it changes with each new pick; a lookup by the old
    // name fails afterwards.
    EXPECT_EQ(select->objectName().toStdString(), "select:Язык 日本語 🇯🇵");
}

}  // namespace
}  // namespace tolvex
