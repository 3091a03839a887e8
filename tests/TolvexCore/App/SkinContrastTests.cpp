#include <gtest/gtest.h>

#include "App/SkinContrast.hpp"

namespace tolvex {
namespace {

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{1, 1, 1};

TEST(SkinContrast, RatioOfTheExtremesAndOfEqualColours) {
    EXPECT_DOUBLE_EQ(SkinContrast::ratio(black, white), 21);
    EXPECT_DOUBLE_EQ(SkinContrast::ratio(white, black), 21);
    Rgb grey{0.5, 0.4, 0.3};
    EXPECT_DOUBLE_EQ(SkinContrast::ratio(grey, grey), 1);
    EXPECT_DOUBLE_EQ(SkinContrast::ratio(grey, white), SkinContrast::ratio(white, grey));
}

TEST(SkinContrast, LuminanceFollowsWcag) {
    EXPECT_DOUBLE_EQ(SkinContrast::luminance(white), 1);
    EXPECT_DOUBLE_EQ(SkinContrast::luminance(black), 0);
    // Below the knee a channel is divided by 12.92; above it the curve applies.
    EXPECT_DOUBLE_EQ(SkinContrast::luminance({0.03, 0.03, 0.03}), 0.03 / 12.92);
    EXPECT_NEAR(SkinContrast::luminance({0.5, 0.5, 0.5}), 0.214041, 1e-6);
    EXPECT_NEAR(SkinContrast::luminance({1, 0, 0}), 0.2126, 1e-12);
}

TEST(SkinContrast, ResolvedLaysTheToneOverItsBackground) {
    SkinTone halfBlack{0x000000, 0xFFFFFF, 0.5, 0.25};
    EXPECT_EQ(SkinContrast::resolved(halfBlack, false), (Rgb{0.5, 0.5, 0.5}));
    EXPECT_EQ(SkinContrast::resolved(halfBlack, true, black), (Rgb{0.25, 0.25, 0.25}));
    EXPECT_EQ(SkinContrast::resolved(SkinTone{0x336699, 0}, false, black),
              (Rgb{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0}));
}

TEST(SkinContrast, AuditListsTwentyNinePairsPerAppearance) {
    const std::vector<std::string> light{
        "fg on the ground",         "fg on the card",           "fg on the chip",           "fg on the sheet",
        "muted on the ground",      "muted on the card",        "muted on the chip",        "muted on the sheet",
        "subtle on the ground",     "subtle on the card",       "subtle on the chip",       "subtle on the sheet",
        "accent on the ground",     "accent on the card",       "accent on the chip",       "accent on the sheet",
        "accentText on accentSoft", "accentText on the ground", "dangerText on the ground", "accentText on the card",
        "dangerText on the card",   "accentText on the chip",   "dangerText on the chip",   "accentText on the sheet",
        "dangerText on the sheet",  "onAccent on the accent",   "cloud on its chip",        "local on its chip",
        "the word said on its mark"};
    for (auto skin : Skins::allCases) {
        auto entries = SkinContrast::pairs(skin);
        ASSERT_EQ(entries.size(), 58u);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::string appearance = i < 29 ? " light " : " dark ";
            EXPECT_EQ(entries[i].what, std::string(rawValue(skin)) + appearance + light[i % 29]);
        }
    }
}

TEST(SkinContrast, AuditComposesTheBackgrounds) {
    const auto& aurora = SkinTokens::aurora;
    auto entries = SkinContrast::pairs(Skin::aurora);
    Rgb ground = SkinContrast::resolved(aurora.bg, false);
    EXPECT_DOUBLE_EQ(entries[0].ratio, SkinContrast::ratio(SkinContrast::resolved(aurora.fg, false), ground));
    // The dark card is the translucent surface over the dark ground.
    Rgb darkGround = SkinContrast::resolved(aurora.bg, true);
    Rgb darkCard = SkinContrast::resolved(aurora.surface, true, darkGround);
    EXPECT_DOUBLE_EQ(entries[29 + 1].ratio, SkinContrast::ratio(SkinContrast::resolved(aurora.fg, true), darkCard));
    // A source chip is its tone at 13 % over the ground.
    auto cloud = SkinTokens::cloud.rgba(false);
    Rgb chip{cloud.r * 0.13 + ground.r * 0.87, cloud.g * 0.13 + ground.g * 0.87, cloud.b * 0.13 + ground.b * 0.87};
    EXPECT_NEAR(entries[26].ratio, SkinContrast::ratio(SkinContrast::resolved(SkinTokens::cloud, false), chip), 1e-12);
}

// Every skin was drawn to reach the WCAG AA ratio for body text; a mistyped colour shows up here.
TEST(SkinContrast, EveryAuditedPairReachesWcagAA) {
    for (auto skin : Skins::allCases) {
        for (const auto& entry : SkinContrast::pairs(skin)) EXPECT_GE(entry.ratio, 4.5) << entry.what;
    }
}

}  // namespace
}  // namespace tolvex
