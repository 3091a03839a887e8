#include <gtest/gtest.h>

#include "App/Skin.hpp"

namespace tolvex {
namespace {

struct FromCase {
    std::optional<std::string_view> name;
    Skin expected;
};

class SkinFrom : public testing::TestWithParam<FromCase> {};

TEST_P(SkinFrom, NamesOnlyExactRawValues) { EXPECT_EQ(Skins::from(GetParam().name), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, SkinFrom,
                         testing::Values(FromCase{std::nullopt, Skin::aurora}, FromCase{"", Skin::aurora},
                                         FromCase{"Indigo", Skin::aurora}, FromCase{"sepia", Skin::aurora},
                                         FromCase{"indigo", Skin::indigo}, FromCase{"graphite", Skin::graphite},
                                         FromCase{"aurora", Skin::aurora}));

TEST(Skin, RawValuesAndShapeSwitches) {
    EXPECT_EQ(Skins::allCases, (std::array{Skin::aurora, Skin::indigo, Skin::graphite}));
    for (auto skin : Skins::allCases) EXPECT_EQ(Skins::from(rawValue(skin)), skin);
    EXPECT_TRUE(Skins::glass(Skin::aurora));
    EXPECT_FALSE(Skins::glass(Skin::indigo));
    EXPECT_FALSE(Skins::glass(Skin::graphite));
    EXPECT_TRUE(Skins::capsules(Skin::aurora));
    EXPECT_TRUE(Skins::capsules(Skin::indigo));
    EXPECT_FALSE(Skins::capsules(Skin::graphite));
}

TEST(Skin, CurrentIsProcessWideAndStartsAsAurora) {
    EXPECT_EQ(Skins::current(), Skin::aurora);
    Skins::setCurrent(Skin::graphite);
    EXPECT_EQ(Skins::current(), Skin::graphite);
    Skins::setCurrent(Skin::aurora);
}

TEST(SkinTone, SplitsColoursIntoChannels) {
    EXPECT_EQ(SkinTokens::aurora.surface.rgba(true), (Rgba{44 / 255.0, 42 / 255.0, 58 / 255.0, 0.62}));
    EXPECT_EQ(SkinTokens::aurora.surface.rgba(false), (Rgba{1, 1, 1, 0.74}));
    auto faded = SkinTokens::indigo.accent.opacity(0.2, 0.3);
    EXPECT_EQ(faded, (SkinTone{0x5B4FD9, 0x8B80FF, 0.2, 0.3}));
    EXPECT_NE(faded, SkinTokens::indigo.accent);
}

TEST(SkinTokens, OfAnswersEachSkinsSet) {
    EXPECT_EQ(&SkinTokens::of(Skin::aurora), &SkinTokens::aurora);
    EXPECT_EQ(&SkinTokens::of(Skin::indigo), &SkinTokens::indigo);
    EXPECT_EQ(&SkinTokens::of(Skin::graphite), &SkinTokens::graphite);
    // Tones with their own opacities.
    EXPECT_EQ(SkinTokens::aurora.line, (SkinTone{0x141228, 0xFFFFFF, 0.1, 0.1}));
    EXPECT_EQ(SkinTokens::aurora.glassTint, (SkinTone{0xF4F2FA, 0x16151E, 0.55, 0.6}));
    EXPECT_EQ(SkinTokens::indigo.mark, (SkinTone{0xE6E3FC, 0x6D62F0, 1, 0.35}));
    EXPECT_EQ(SkinTokens::graphite.knobOn, (SkinTone{0xFFFFFF, 0x111113}));
}

struct TextToneCase {
    SkinTone accent;
    SkinTone accentText;
    std::uint32_t dangerLight;
};

class TextTones : public testing::TestWithParam<TextToneCase> {};

TEST_P(TextTones, DependOnTheAccent) {
    SkinTokens tokens = SkinTokens::indigo;
    tokens.accent = GetParam().accent;
    EXPECT_EQ(tokens.accentText(), GetParam().accentText);
    EXPECT_EQ(tokens.dangerText(), (SkinTone{GetParam().dangerLight, tokens.danger.dark}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextTones,
    testing::Values(TextToneCase{{0x087355, 0x34D399}, {0x0A6B50, 0x6EE7B7}, 0xCB2A3B},
                    TextToneCase{{0x5B4FD9, 0x8B80FF}, {0x5B4FD9, 0x9D94FF}, 0xC33442},
                    TextToneCase{{0x5B4FD9, 0x8B80FF, 1, 0.5}, {0x5B4FD9, 0x8B80FF, 1, 0.5}, 0xD72525},
                    TextToneCase{{0x5B4FD9, 0x8B80FF, 0.5, 1}, {0x5B4FD9, 0x8B80FF, 0.5, 1}, 0xD72525},
                    TextToneCase{{0x087355, 0x34D399, 1, 0.5}, {0x087355, 0x34D399, 1, 0.5}, 0xD72525},
                    TextToneCase{{0x18181B, 0xFAFAFA}, {0x18181B, 0xFAFAFA}, 0xD72525}));

TEST(SkinTokens, TextTonesOfEachSkin) {
    EXPECT_EQ(SkinTokens::aurora.accentText(), (SkinTone{0x0A6B50, 0x6EE7B7}));
    EXPECT_EQ(SkinTokens::indigo.accentText(), (SkinTone{0x5B4FD9, 0x9D94FF}));
    EXPECT_EQ(SkinTokens::graphite.accentText(), SkinTokens::graphite.accent);
    EXPECT_EQ(SkinTokens::aurora.dangerText(), (SkinTone{0xCB2A3B, 0xFF6B78}));
    EXPECT_EQ(SkinTokens::graphite.dangerText(), (SkinTone{0xD72525, 0xF87171}));
}

TEST(SkinRadii, OfEachSkin) {
    EXPECT_EQ(SkinRadii::of(Skin::aurora), (SkinRadii{12, 100, 16, 20, 14}));
    EXPECT_EQ(SkinRadii::of(Skin::indigo), (SkinRadii{10, 100, 14, 16, 14}));
    EXPECT_EQ(SkinRadii::of(Skin::graphite), (SkinRadii{6, 6, 8, 10, 10}));
    EXPECT_EQ(SkinRadii::inset, 10);
}

}  // namespace
}  // namespace tolvex
