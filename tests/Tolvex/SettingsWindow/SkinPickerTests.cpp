#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kit/Style/SkinColors.hpp"
#include "SettingsWindow/SkinPicker.hpp"
#include "SettingsWindow/SkinSwatch.hpp"
#include "SettingsWindow/SkinTile.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {
namespace {

// The picker over a skin of the test's own, counting every write of the binding.
class SkinPickerTest : public RowKitFixture {
protected:
    SkinPicker* open(Skin chosen) {
        selection = chosen;
        return shown(new SkinPicker(state->ui(), {[this] { return selection; },
                                                  [this](const Skin& skin) {
                                                      selection = skin;
                                                      writes.push_back(skin);
                                                  }}),
                     640);
    }
    // Makes `skin` the current one, as choosing it in the app does.
    void useSkin(Skin skin) {
        state->settings().save({{"uiSkin", std::string(rawValue(skin))}});
        state->ui().applyTheme();
        ASSERT_EQ(Skins::current(), skin);
    }
    static SkinTile* tile(SkinPicker& picker, Skin skin) {
        for (SkinTile* found : picker.tiles())
            if (found->skin() == skin) return found;
        return nullptr;
    }
    // What a widget paints alone, its children too, over a transparent ground, without a focus ring.
    static QImage alone(QWidget& widget) {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    static QColor of(Skin skin, const DynColor& colour) { return resolve(colour, Appearance::light, skin); }
    static QColor opaque(QColor colour) {
        colour.setAlpha(255);
        return colour;
    }

    Skin selection = Skin::aurora;
    std::vector<Skin> writes;
};

TEST_F(SkinPickerTest, OnlyTheChosenTileHasTheAccentBorderAndTheCheckMark) {
    SkinPicker* picker = open(Skin::indigo);
    ASSERT_EQ(picker->tiles().size(), 3U);
    const SkinColors& colours = SkinColors::current();
    for (const Skin skin : Skins::allCases) {
        SCOPED_TRACE(std::string(rawValue(skin)));
        SkinTile* shown = picker->tiles()[std::size_t(skin == Skin::aurora ? 0 : skin == Skin::indigo ? 1 : 2)];
        EXPECT_EQ(shown->skin(), skin);
        EXPECT_EQ(shown->objectName().toStdString(), "skin." + std::string(rawValue(skin)));
        const bool chosen = skin == Skin::indigo;
        EXPECT_EQ(shown->selected(), chosen);
        EXPECT_EQ(shown->borderWidth(), chosen ? 2 : 1);
        const QImage image = alone(*shown);
        const int middle = image.width() / 2;
        // One pixel in: still the accent border on the chosen tile, already the surface on the others.
        if (chosen) {
            EXPECT_TRUE(near(opaque(image.pixelColor(middle, 1)), light(colours.accent), 6));
            EXPECT_TRUE(near(opaque(image.pixelColor(middle, 0)), light(colours.accent), 6));
        } else {
            EXPECT_TRUE(near(image.pixelColor(middle, 1), light(colours.surface), 3));
            EXPECT_FALSE(near(opaque(image.pixelColor(middle, 0)), light(colours.accent), 30));
        }
        // The check mark at the trailing end of the title row.
        const QRect check(shown->width() - 8 - 14, shown->height() - 8 - 16, 14, 16);
        EXPECT_EQ(strongestIn(*shown, check, colours.accent), chosen);
    }
}

TEST_F(SkinPickerTest, AClickSetsTheSelectionTheChosenSkinAgainToo) {
    SkinPicker* picker = open(Skin::indigo);
    QTest::mouseClick(tile(*picker, Skin::indigo), Qt::LeftButton);
    QTest::mouseClick(tile(*picker, Skin::graphite), Qt::LeftButton);
    EXPECT_EQ(writes, (std::vector<Skin>{Skin::indigo, Skin::graphite}));
    picker->refresh();
    EXPECT_TRUE(tile(*picker, Skin::graphite)->selected());
    EXPECT_FALSE(tile(*picker, Skin::indigo)->selected());
}

TEST_F(SkinPickerTest, UnderGraphiteTheTilesTakeItsCornersWhileEachSwatchKeepsItsOwnSkin) {
    SkinPicker* picker = open(Skin::aurora);
    const QImage auroraSwatch = alone(*tile(*picker, Skin::aurora)->swatch());
    useSkin(Skin::graphite);
    window.reset();
    picker = open(Skin::graphite);
    SkinSwatch* swatch = tile(*picker, Skin::aurora)->swatch();
    const QImage underGraphite = alone(*swatch);
    EXPECT_EQ(underGraphite, auroraSwatch);  // nothing of the current skin in it

    // Aurora's gradient runs from the mark colour at the top leading corner to the soft accent at the other.
    const SkinColors& aurora = SkinColors::of(Skin::aurora);
    const int w = underGraphite.width();
    const int h = underGraphite.height();
    EXPECT_TRUE(near(opaque(underGraphite.pixelColor(3, 3)), opaque(of(Skin::aurora, aurora.mark)), 25));
    EXPECT_TRUE(near(opaque(underGraphite.pixelColor(w - 3, h - 3)), opaque(of(Skin::aurora, aurora.accentSoft)), 25));
    EXPECT_FALSE(near(underGraphite.pixelColor(3, 3), underGraphite.pixelColor(w - 3, h - 3), 10));
    // The miniature card's round corner leaves its corner pixel to the background; graphite's tight one covers it.
    EXPECT_TRUE(near(underGraphite.pixelColor(9, 9), underGraphite.pixelColor(6, 6), 12));
    const QImage graphite = alone(*tile(*picker, Skin::graphite)->swatch());
    EXPECT_FALSE(near(graphite.pixelColor(9, 9), graphite.pixelColor(6, 6), 12));
    EXPECT_EQ(SkinSwatch::buttonRadius(Skin::aurora), 100);
    EXPECT_EQ(SkinSwatch::buttonRadius(Skin::graphite), 3);

    // The tile's frame: graphite's surface with its 8-point corners, which cover a pixel 3 in from the corner.
    SkinTile* frame = tile(*picker, Skin::indigo);
    const QImage image = alone(*frame);
    const SkinColors& current = SkinColors::of(Skin::graphite);
    EXPECT_TRUE(near(image.pixelColor(image.width() / 2, 3), of(Skin::graphite, current.surface), 3));
    EXPECT_GT(image.pixelColor(3, 3).alpha(), 0);
    useSkin(Skin::aurora);
    frame->update();
    EXPECT_EQ(alone(*frame).pixelColor(3, 3).alpha(), 0);
}

TEST_F(SkinPickerTest, AReaderHearsARadioButtonPerSkinNamedAndSelectedButNotTheSwatch) {
    SkinPicker* picker = open(Skin::graphite);
    for (SkinTile* shown : picker->tiles()) {
        const std::string raw(rawValue(shown->skin()));
        SCOPED_TRACE(raw);
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(shown);
        ASSERT_NE(reading, nullptr);
        EXPECT_EQ(reading->role(), QAccessible::RadioButton);
        EXPECT_EQ(reading->text(QAccessible::Name).toStdString(), state->ui().t()("settings.skin." + raw));
        EXPECT_EQ(reading->state().selected, shown->skin() == Skin::graphite);
        EXPECT_EQ(reading->state().checked, shown->skin() == Skin::graphite);
        EXPECT_EQ(reading->childCount(), 0);  // the swatch is a picture, not read
        EXPECT_EQ(shown->toolTip().toStdString(), state->ui().t()("settings.skin." + raw + "Desc"));
    }
}

}  // namespace
}  // namespace tolvex::test
