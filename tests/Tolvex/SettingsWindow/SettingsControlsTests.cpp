/*
 * Checks small pieces of the settings window on their own: size texts, legal links, sidebar rows,
 * fields, toggle rows and card corners. The widgets are built directly, without the window around
 * them. Sidebar rows are rendered into an image, and chosen pixels are compared with colours
 * resolved from a skin. The current skin is shared by the whole process, so the painting tests set
 * it before they draw and the fixture puts aurora back afterwards.
 */
#include <QAbstractButton>
#include <QEnterEvent>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/FormatMB.hpp"
#include "SettingsWindow/LegalLinks.hpp"
#include "SettingsWindow/SettingsCard.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SettingsWindow/SettingsSidebarItem.hpp"
#include "SettingsWindow/ToggleRow.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex {
namespace {

class SettingsControls : public test::AppStateFixture {
public:
    // Restoring the skin in the destructor also covers a test that a failed ASSERT ends early, so
    // the next one does not inherit its skin.
    ~SettingsControls() override { Skins::setCurrent(Skin::aurora); }
};

TEST_F(SettingsControls, SizesAreWholeDecimalMegabytesRoundedHalfAwayFromZero) {
    // The divisor is 1'000'000, so 1'499'999 gives 1 and 1'500'000 gives 2. The negative half goes
    // to -2, not -1. 1'048'576 bytes still read as 1 MB, and large results carry no digit
    // grouping.
    const struct {
        std::int64_t bytes;
        const char* shown;
    } cases[] = {{0, "0 MB"},           {499'999, "0 MB"},   {500'000, "1 MB"},
                 {1'499'999, "1 MB"},   {1'500'000, "2 MB"}, {2'400'000'000, "2400 MB"},
                 {-1'500'000, "-2 MB"}, {1'048'576, "1 MB"}, {9'000'000'000'000, "9000000 MB"}};
    // The language is fixed because the expected texts are compared literally.
    switches({{"TOLVEX_UI_LANGUAGE", "en"}});
    auto state = make();
    for (const auto& c : cases) EXPECT_EQ(formatMB(state->ui(), c.bytes), c.shown) << c.bytes;
}

TEST_F(SettingsControls, LegalLinksUseTheLanguagesPagesOnlyWhereTheSiteHasThem) {
    // Polish addresses get a "/pl" segment, while German ones fall back to the pages without a
    // language segment.
    const struct {
        const char* language;
        const char* privacy;
        const char* terms;
    } cases[] = {{"pl", "https://example.test/pl/privacy", "https://example.test/pl/terms"},
                 {"de", "https://example.test/privacy", "https://example.test/terms"}};
    translatedAsEnglish = {"pl", "de"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        switches({{"TOLVEX_UI_LANGUAGE", c.language}, {"TOLVEX_SITE_URL", "https://example.test"}});
        // The recorder outlives one pass of the loop. Without clearing it, the second language
        // would also find the two addresses opened by the first.
        calls.opened.clear();
        auto state = make();
        LegalLinks links(state->ui());
        auto* privacy = links.findChild<QAbstractButton*>("about.privacy");
        auto* terms = links.findChild<QAbstractButton*>("about.terms");
        ASSERT_NE(privacy, nullptr);
        ASSERT_NE(terms, nullptr);
        EXPECT_EQ(privacy->toolTip().toStdString(), c.privacy);
        EXPECT_EQ(terms->toolTip().toStdString(), c.terms);
        // The clicks are recorded in order, so a terms button wired to the privacy address would
        // show up as a swapped pair.
        terms->click();
        privacy->click();
        EXPECT_EQ(calls.opened, (std::vector<std::string>{c.terms, c.privacy}));
    }
}

TEST_F(SettingsControls, ALinkWhoseAddressIsNoURLIsLeftOut) {
    // The space inside the host name is what keeps this from being a valid URL.
    switches({{"TOLVEX_SITE_URL", "https://exa mple.test"}});
    auto state = make();
    EXPECT_TRUE(LegalLinks::links(state->ui()).empty());
}

// A sidebar row drawn over white.
QImage drawn(SettingsSidebarItem& item) {
    // A pixel that the row does not paint stays white, which the tests below read as "nothing
    // drawn here".
    QImage image(item.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Passing DrawChildren alone leaves out the window background that render would otherwise
    // paint over the white.
    item.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The tint is dereferenced without a check, so "hotkeys" must stay an id that settingsTabTint
// knows.
SettingsSidebarItem::Look rowLook(bool active, bool badge = false) {
    return {
        .title = "Hotkeys", .icon = "keyboard", .tint = *settingsTabTint("hotkeys"), .active = active, .badge = badge};
}

TEST_F(SettingsControls, TheActiveRowTakesTheSkinsShape) {
    SettingsSidebarItem active(rowLook(true), [] {});
    SettingsSidebarItem inactive(rowLook(false), [] {});
    // No layout gives these rows a size, so it is set by hand; the sample points below depend on
    // it.
    for (auto* item : {&active, &inactive}) item->resize(196, 36);
    const QPoint belowCapsule(170, 34);  // under the capsule's lower edge, where its shadow falls
    const QPoint topEdge(170, 0);

    Skins::setCurrent(Skin::aurora);
    // White has a red value of 255. The exact depth of the shadow is not fixed here, only that it
    // visibly darkens the pixel.
    EXPECT_LT(drawn(active).pixelColor(belowCapsule).red(), 250);  // shadow
    EXPECT_EQ(drawn(inactive).pixelColor(belowCapsule), QColor(Qt::white));
    EXPECT_EQ(drawn(active).pixelColor(170, 18).rgb(), kit::resolve(SkinColors::aurora.elevated, &active).rgb());

    // The same row in graphite: a bordered rounded rectangle without a shadow.
    Skins::setCurrent(Skin::graphite);
    const QImage graphite = drawn(active);
    const QColor line = kit::resolve(SkinColors::graphite.line, &active);
    // The tolerance of 40 leaves room for a border pixel blended with its surroundings. A light
    // line colour could itself lie within 40 of white, so the next check rules out a pixel that
    // was never painted.
    EXPECT_NEAR(graphite.pixelColor(topEdge).red(), line.red(), 40);
    EXPECT_NE(graphite.pixelColor(topEdge), QColor(Qt::white));
    EXPECT_EQ(drawn(inactive).pixelColor(topEdge), QColor(Qt::white));
    // The tile is a bare symbol: no circle of the tint behind it.
    EXPECT_EQ(graphite.pixelColor(11, 10).rgb(), kit::resolve(SkinColors::graphite.surface, &active).rgb());
}

TEST_F(SettingsControls, HoverShadesOnlyAnInactiveRowAndTheBadgeShowsEither) {
    Skins::setCurrent(Skin::indigo);
    SettingsSidebarItem active(rowLook(true, true), [] {});
    SettingsSidebarItem inactive(rowLook(false, true), [] {});
    for (auto* item : {&active, &inactive}) item->resize(196, 34);
    const QPoint open(150, 17);  // between the title and the dot
    // This is x = 185, eleven pixels in from the trailing edge of the 196 wide row, at half its
    // height of 34.
    const QPoint dot(196 - 8 - 3, 17);
    const QColor sunken = kit::resolve(SkinColors::indigo.sunken, &inactive);
    const QColor soft = kit::resolve(SkinColors::indigo.accentSoft, &active);

    EXPECT_EQ(drawn(inactive).pixelColor(open), QColor(Qt::white));
    // The enter event is sent straight to the rows, so the result does not depend on where the
    // real pointer is. Both rows receive it, and the active one must keep its soft accent.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&inactive, &enter);
    QCoreApplication::sendEvent(&active, &enter);
    EXPECT_TRUE(inactive.hover());
    EXPECT_EQ(drawn(inactive).pixelColor(open).rgb(), sunken.rgb());
    EXPECT_EQ(drawn(active).pixelColor(open).rgb(), soft.rgb());
    // Only the inactive row gets the leave event. The active row is still hovered when its dot is
    // sampled below, so the dot is seen with and without hover.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&inactive, &leave);
    EXPECT_FALSE(inactive.hover());
    EXPECT_EQ(drawn(inactive).pixelColor(open), QColor(Qt::white));

    const QColor warning = kit::resolve(SkinColors::indigo.warning, &inactive);
    EXPECT_EQ(drawn(inactive).pixelColor(dot).rgb(), warning.rgb());
    EXPECT_EQ(drawn(active).pixelColor(dot).rgb(), warning.rgb());
    EXPECT_EQ(active.objectName().toStdString(), "sidebar:Hotkeys");
}

TEST_F(SettingsControls, AFieldShowsAHintLineOnlyForAHintWithText) {
    // An absent hint and an empty one must give the same result, so that an empty string leaves no
    // blank line under the control.
    const struct {
        const char* name;
        std::optional<std::string> hint;
        bool shown;
    } cases[] = {{"absent", std::nullopt, false}, {"empty", "", false}, {"text", "Used for every tab", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The control needs no deletion here: being in the field's layout makes it a child of the
        // field, which destroys it at the end of each pass.
        auto* control = new QWidget();
        SettingsField field("Model", c.hint, nullptr, control);
        auto* column = field.layout();
        // Without a hint the column holds two items, with the control at index 1. The hint comes
        // third, so it must not shift the control.
        ASSERT_EQ(column->count(), c.shown ? 3 : 2);
        EXPECT_EQ(column->itemAt(1)->widget(), control);
        EXPECT_EQ(field.findChild<KitLabel*>("field:hint") != nullptr, c.shown);
    }
}

TEST_F(SettingsControls, AToggleRowWritesOnlyItsBindingAndCardsFollowTheSkin) {
    bool on = false;
    int writes = 0;
    // The binding reads and writes the two locals declared above, which outlive the row. Counting
    // the writes catches a flip that stores its value twice, which the final value of "on" could
    // not show.
    ToggleRow row("Dictation",
                  {[&] { return on; },
                   [&](const bool& value) {
                       on = value;
                       ++writes;
                   }},
                  new KitLabel("Speak instead of typing"));
    EXPECT_EQ(row.toggle()->accessibleName().toStdString(), "Dictation");
    row.toggle()->flip();
    EXPECT_TRUE(on);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(SettingsCard::radius(Skin::aurora), 16);
    EXPECT_EQ(SettingsCard::radius(Skin::indigo), 14);
    EXPECT_EQ(SettingsCard::radius(Skin::graphite), 8);
}

}  // namespace
}  // namespace tolvex
