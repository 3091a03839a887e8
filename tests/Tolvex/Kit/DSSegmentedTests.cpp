/*
 * These tests put a row of segments over a held string and follow a choice from the click through
 * the binding to the rectangle of the indicator. The held value also counts its writes, which
 * tells a repeated write from none. Rows are resized to their hint and mostly shown before
 * geometry is read, since the segments are placed by layout. The tests share one list of three
 * options and address the segments by their index in it.
 */
#include <QAbstractButton>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <string>

#include "Kit/DS/DSSegmented.hpp"
#include "Kit/Style/Motion.hpp"
#include "Tolvex/Kit/HeldValue.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::near;
using test::painted;
using F = SkinField;

class DSSegments : public test::KitFixture {};

using Choice = test::Held<std::string>;

// The order matters: the tests take 0 as system, 1 as light and 2 as dark. The options differ on
// purpose: only light has a tooltip, and dark has no symbol either.
std::vector<DSSegment<std::string>> appearances() {
    return {{"system", "Система", "desktopcomputer", ""},
            {"light", "Светлая 明るい", "sun.max", "Always light"},
            {"dark", "Тёмная", "", ""}};
}

TEST_F(DSSegments, HeightsAndPaddingFollowSizeAndSkin) {
    struct Case {
        DSSize size;
        Skin skin;
        int segmentHeight, padding;
    };
    const Case cases[] = {{DSSize::sm, Skin::aurora, 24, 3},
                          {DSSize::md, Skin::indigo, 28, 3},
                          {DSSize::sm, Skin::graphite, 24, 2},
                          {DSSize::md, Skin::graphite, 28, 2}};
    for (const auto& entry : cases) {
        Skins::setCurrent(entry.skin);
        Choice choice{"light"};
        DSSegmented<std::string> row(choice.binding(), appearances(), entry.size, false);
        row.resize(row.sizeHint());
        row.show();
        // The padding counts above and below: small in aurora is 24 + 2 * 3 = 30, medium in
        // graphite 28 + 2 * 2 = 32.
        EXPECT_EQ(row.sizeHint().height(), entry.segmentHeight + 2 * entry.padding);
        EXPECT_EQ(row.segment(0)->geometry(),
                  QRect(entry.padding, entry.padding, row.segment(0)->sizeHint().width(), entry.segmentHeight));
        EXPECT_EQ(row.segment(1)->font().pixelSize(), entry.size == DSSize::sm ? 12 : 13);
        // The held value is "light", so the indicator must exist and cover segment 1 exactly;
        // dereferencing it is valid only because a segment matches.
        EXPECT_EQ(*row.indicatorRect(), QRectF(row.segment(1)->geometry()));
    }
}

TEST_F(DSSegments, TheContainerIsACapsuleExceptInGraphiteAndTheIndicatorIsRaised) {
    for (const auto skin : Skins::allCases) {
        Skins::setCurrent(skin);
        Choice choice{"light"};
        DSSegmented<std::string> row(choice.binding(), appearances(), DSSize::sm, false);
        row.resize(row.sizeHint());
        row.show();
        const auto image = painted(row);
        // In aurora the small row is 30 high, so a capsule has a radius of 15. The centre of this
        // pixel is about 17.7 from the centre of that curve, which leaves it clear.
        const auto corner = image.pixelColor(2, 2);
        if (skin == Skin::graphite) {
            EXPECT_GT(corner.alpha(), 200);
        } else {
            EXPECT_EQ(corner.alpha(), 0) << rawValue(skin);
        }
        // Beside the chosen segment's label the indicator shows; beside another's the sunken row does.
        const auto chosen = row.segment(1)->geometry();
        const auto other = row.segment(2)->geometry();
        const auto sunken = resolve(DynColor(F::sunken), Appearance::light, skin);
        const auto elevated = resolve(DynColor(F::elevated), Appearance::light, skin);
        // The samples stay near the left edge of each segment, because a pixel of the label or
        // symbol would hide the ground being compared.
        EXPECT_TRUE(near(image.pixelColor(chosen.left() + 6, chosen.center().y()), elevated, 4)) << rawValue(skin);
        EXPECT_TRUE(near(image.pixelColor(other.left() + 4, other.center().y()), sunken, 4)) << rawValue(skin);
    }
}

TEST_F(DSSegments, SegmentsCarryAnchorsAndTooltipsAndAClickWritesEvenTheChosenValue) {
    Choice choice{"light"};
    DSSegmented<std::string> row(choice.binding(), appearances(), DSSize::md, false);
    row.resize(row.sizeHint());
    row.show();
    // A segment is found by its title, not its value, so changing a title changes the name that
    // lookups use.
    auto* light = row.findChild<QAbstractButton*>("segment:Светлая 明るい");
    auto* dark = row.findChild<QAbstractButton*>("segment:Тёмная");
    ASSERT_NE(light, nullptr);
    ASSERT_NE(dark, nullptr);
    EXPECT_TRUE(dark->toolTip().isEmpty());
    // Only part of the text is compared, so the tooltip may carry more than the words given.
    EXPECT_TRUE(light->toolTip().contains("Always")) << light->toolTip().toStdString();
    EXPECT_EQ(light->focusPolicy(), Qt::NoFocus);

    QTest::mouseClick(light, Qt::LeftButton);
    // Clicking the segment already chosen still writes once, so code behind the binding must
    // accept a write that changes nothing.
    EXPECT_EQ(choice.writes, 1);
    EXPECT_EQ(*row.indicatorRect(), QRectF(light->geometry()));
    QTest::mouseClick(dark, Qt::LeftButton);
    EXPECT_EQ(choice.value, "dark");
    EXPECT_EQ(*row.indicatorRect(), QRectF(dark->geometry()));
}

TEST_F(DSSegments, ASelectionMatchingNoSegmentShowsNoIndicator) {
    Choice choice{"sepia"};
    DSSegmented<std::string> row(choice.binding(), appearances(), DSSize::sm, false);
    row.resize(row.sizeHint());
    // The indicator is an optional and is empty when nothing matches, so callers must test it
    // before reading the rectangle.
    EXPECT_FALSE(row.indicatorRect().has_value());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(row.isChosen(i));
}

TEST_F(DSSegments, FullWidthSegmentsShareTheRow) {
    Choice choice{"light"};
    DSSegmented<std::string> row(choice.binding(), appearances(), DSSize::sm, true);
    // With a padding of 3 on each side, 606 leaves 600, or 200 for each of three segments, and the
    // last one ends at 3 + 600 - 1 = 602.
    row.resize(606, row.sizeHint().height());
    row.show();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row.segment(i)->width(), 200);
    EXPECT_EQ(row.segment(2)->geometry().right(), 602);
    EXPECT_EQ(row.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(DSSegments, TheIndicatorGlidesFromTheOldSegmentToTheNew) {
    kit::setAnimationsEnabled(true);
    Choice choice{"system"};
    DSSegmented<std::string> row(choice.binding(), appearances(), DSSize::md, false);
    row.resize(row.sizeHint());
    row.show();
    QTest::mouseClick(row.segment(2), Qt::LeftButton);
    // The value is written by the click itself and does not wait for the glide to end.
    EXPECT_EQ(choice.value, "dark");
    // The glide's own clock is set by hand, so a busy machine cannot carry it to its end before the sample.
    auto* glide = row.findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(glide, nullptr);
    // The time must fall short of the glide's duration, or the indicator would already be at its
    // goal and the check against segment 2 would fail.
    glide->setCurrentTime(60);
    const auto midway = *row.indicatorRect();
    EXPECT_GT(midway.left(), row.segment(0)->geometry().left());
    EXPECT_LT(midway.left(), row.segment(2)->geometry().left());
    glide->setCurrentTime(glide->duration());
    EXPECT_EQ(*row.indicatorRect(), QRectF(row.segment(2)->geometry()));
}

}  // namespace
}  // namespace tolvex
