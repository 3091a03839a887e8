/*
 * Checks which concrete colour a colour token turns into for a given skin and appearance. Most of
 * the rules sit in one table of tokens and expected values, resolved with the skin and appearance
 * passed in, so those checks do not depend on shared state. The tests on the ColourAppearance
 * fixture go through the shared state instead: the current skin, and the ThemeHub that decides
 * between a forced appearance and the desktop's.
 */
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::KitFixture;

// Gives the tone the same colour and alpha for light and for dark, so the false passed to rgba(),
// which asks for light, has no influence on the result.
Rgba srgb(std::uint32_t rgb, double alpha = 1) { return SkinTone{rgb, rgb, alpha, alpha}.rgba(false); }

// Compares with a small tolerance because some expected values are products, such as the alpha
// 0.08 * 0.7 = 0.056, which need not match to the last bit.
void expectRgba(const Rgba& actual, const Rgba& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-9) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-9) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-9) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-9) << what;
}

// One row of the table. The colour is kept unresolved and meets its skin and appearance only when
// the loop runs.
struct ColourCase {
    std::string what;
    DynColor colour;
    Skin skin;
    Appearance appearance;
    Rgba expected;
};

TEST(ColourTokens, ResolveByTokenSkinAndAppearance) {
    const auto dark = Appearance::dark, light = Appearance::light;
    // The rows cover the ways a token can resolve: a pair fixed for all skins, a field of the
    // skin, a pair in aurora but a skin field elsewhere, and transparent outside aurora. The
    // SkinColors::current() rows are built before their skin is applied, yet expect the colours of
    // the skin named in the row; SkinColors::indigo keeps its own colours even when resolved for
    // graphite.
    const ColourCase cases[] = {
        {"bg aurora light", A::bg, Skin::aurora, light, srgb(0xEEECF5)},
        {"bg aurora dark", A::bg, Skin::aurora, dark, srgb(0x121119)},
        {"bg graphite dark: the skin's field", A::bg, Skin::graphite, dark, srgb(0x111113)},
        {"surface aurora dark", A::surface, Skin::aurora, dark, srgb(0x2C2A3A, 0.55)},
        {"surface2 indigo light takes sunken, not elevated", A::surface2, Skin::indigo, light, srgb(0xEEECF8)},
        {"surface2 graphite dark takes sunken", A::surface2, Skin::graphite, dark, srgb(0x1F1F23)},
        {"sidebarBg indigo dark takes surface", A::sidebarBg, Skin::indigo, dark, srgb(0x1D1A38)},
        {"sidebarBg aurora light keeps its pair", A::sidebarBg, Skin::aurora, light, srgb(0xFFFFFF, 0.55)},
        {"sel aurora dark", A::sel, Skin::aurora, dark, srgb(0x34D399, 0.14)},
        {"sel graphite light takes accentSoft", A::sel, Skin::graphite, light, srgb(0xF4F4F5)},
        {"sel indigo dark takes accentSoft", A::sel, Skin::indigo, dark, srgb(0x2C2856)},
        {"accent indigo light", A::accent, Skin::indigo, light, srgb(0x5B4FD9)},
        {"onAccent graphite dark", A::onAccent, Skin::graphite, dark, srgb(0x111113)},
        {"fg is a fixed pair", A::fg, Skin::graphite, light, srgb(0x14131A)},
        {"line is a fixed pair", A::line, Skin::indigo, dark, srgb(0xFFFFFF, 0.07)},
        {"line at 0.7", A::line.opacity(0.7), Skin::aurora, light, srgb(0x141228, 0.08 * 0.7)},
        {"glowIndigo aurora dark", A::glowIndigo, Skin::aurora, dark, srgb(0x534AB7, 0.28)},
        {"glowIndigo indigo light transparent", A::glowIndigo, Skin::indigo, light, {0, 0, 0, 0}},
        {"glowIndigo indigo dark transparent", A::glowIndigo, Skin::indigo, dark, {0, 0, 0, 0}},
        {"glowIndigo graphite light transparent", A::glowIndigo, Skin::graphite, light, {0, 0, 0, 0}},
        {"glowGreen indigo dark transparent", A::glowGreen, Skin::indigo, dark, {0, 0, 0, 0}},
        {"glowGreen graphite dark transparent", A::glowGreen, Skin::graphite, dark, {0, 0, 0, 0}},
        {"SkinColors accentText indigo light", SkinColors::current().accentText, Skin::indigo, light,
         SkinTokens::indigo.accentText().rgba(false)},
        {"SkinColors accentText indigo dark", SkinColors::current().accentText, Skin::indigo, dark, srgb(0x9D94FF)},
        {"SkinColors dangerText aurora light", SkinColors::current().dangerText, Skin::aurora, light, srgb(0xCB2A3B)},
        {"SkinColors glassTint aurora dark", SkinColors::current().glassTint, Skin::aurora, dark, srgb(0x16151E, 0.6)},
        {"a skin's own set whatever skin is current", SkinColors::indigo.bg, Skin::graphite, light, srgb(0xF2F0FB)},
        {"Palette cloud", Palette::nsCloud, Skin::graphite, dark, srgb(0x7DB0FF)},
        {"a settings tab tint", *settingsTabTint("appearance"), Skin::indigo, dark, srgb(0xF27BB8)},
    };
    for (const auto& entry : cases) {
        expectRgba(entry.colour.rgba(entry.appearance, entry.skin), entry.expected, entry.what);
    }
}

// Dark is compared with light for each skin, so no colour values are repeated here. The alpha
// check is needed because two fully transparent fills would also be equal.
TEST(ColourTokens, StatusFillsAreTheSameInLightAndDark) {
    for (const auto& token : {A::okBg, A::warnBg, A::badBg, A::warnStrip, A::badStrip}) {
        for (const auto skin : Skins::allCases) {
            const auto light = token.rgba(Appearance::light, skin);
            expectRgba(token.rgba(Appearance::dark, skin), light, std::string(rawValue(skin)));
            EXPECT_GT(light.a, 0);
        }
    }
}

TEST(ColourTokens, EveryTokenHasItsName) {
    EXPECT_EQ(A::name(AToken::bg), "bg");
    EXPECT_EQ(A::name(AToken::surface2), "surface2");
    EXPECT_EQ(A::name(AToken::glowGreen), "glowGreen");
    EXPECT_EQ(SkinColors::name(SkinField::dangerText), "dangerText");
    // A tab without a tint gives an empty optional, so a caller has to check before it
    // dereferences the result.
    EXPECT_FALSE(settingsTabTint("general").has_value());
}

class ColourAppearance : public KitFixture {};

// Resolves through a child widget and expects the same as an explicit request for light. Tokens
// and skin fields are walked by number from 0 up to their counts, so a new one is covered as soon
// as the count includes it.
TEST_F(ColourAppearance, WithNothingForcedAndNoDesktopAnswerEveryColourResolvesLight) {
    QWidget parent;
    QWidget child(&parent);
    for (const auto skin : Skins::allCases) {
        Skins::setCurrent(skin);
        for (int i = 0; i < aTokenCount; ++i) {
            const DynColor token(static_cast<AToken>(i));
            EXPECT_EQ(kit::resolve(token, &child), resolve(token, Appearance::light, skin))
                << A::name(static_cast<AToken>(i));
        }
        for (int i = 0; i < skinFieldCount; ++i) {
            const auto& field = SkinColors::current()[static_cast<SkinField>(i)];
            EXPECT_EQ(kit::resolve(field, &child), resolve(field, Appearance::light, skin));
        }
    }
    // The check can tell the two apart.
    EXPECT_NE(resolve(A::bg, Appearance::light, Skin::aurora), resolve(A::bg, Appearance::dark, Skin::aurora));
}

// The signal is counted by changes of the effective appearance, not by calls. The system going
// dark makes 1 and forcing light makes 2; two system changes under the forced value add nothing.
// Dropping the forced value uncovers the dark that was set meanwhile, which makes 3.
TEST_F(ColourAppearance, TheAppsAppearanceIsTheForcedOneElseTheDesktops) {
    auto& hub = ThemeHub::shared();
    int told = 0;
    const auto connection = QObject::connect(&hub, &ThemeHub::appearanceChanged, [&] { ++told; });
    hub.setSystemAppearance(Appearance::dark);
    EXPECT_EQ(hub.appearance(), Appearance::dark);
    hub.setAppearance(Appearance::light);
    EXPECT_EQ(hub.appearance(), Appearance::light);
    hub.setSystemAppearance(Appearance::light);  // hidden by the forced one: nothing to tell
    hub.setSystemAppearance(Appearance::dark);
    EXPECT_EQ(told, 2);
    hub.setAppearance(std::nullopt);
    EXPECT_EQ(hub.appearance(), Appearance::dark);
    EXPECT_EQ(told, 3);
    // The hub is shared and outlives this test, while the lambda refers to the local counter, so
    // the connection has to end before the function returns.
    QObject::disconnect(connection);
}

}  // namespace
}  // namespace tolvex
