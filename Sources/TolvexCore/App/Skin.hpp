#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "Text/RawValue.hpp"

namespace tolvex {

// The interface's colour skins: complete sets of semantic colour tokens, corner radii and two
// shape switches, held as data so that the interface kit and any other drawing code read one source.
enum class Skin { aurora, indigo, graphite };

// "aurora", "indigo" or "graphite".
std::string_view rawValue(Skin skin);

namespace Skins {

inline constexpr std::array<Skin, 3> allCases{Skin::aurora, Skin::indigo, Skin::graphite};

// The skin in use, process-wide; aurora until the app applies the theme from the setting "uiSkin".
Skin current();
void setCurrent(Skin skin);

// "indigo" and "graphite" (exactly) name their skins; anything else, and nothing, gives aurora.
Skin from(std::optional<std::string_view> name);

// Translucent, glass-like surfaces: aurora only.
bool glass(Skin skin);
// Capsule-shaped controls: every skin but graphite.
bool capsules(Skin skin);

}  // namespace Skins

// A colour as red, green and blue in 0…1, with an opacity where one is needed.
struct Rgb {
    double r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Rgb& rgb);

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& rgba);

// One token's colour in light and in dark appearance, as 0xRRGGBB, each with its opacity.
struct SkinTone {
    std::uint32_t light = 0;
    std::uint32_t dark = 0;
    double lightAlpha = 1;
    double darkAlpha = 1;

    // The colour and opacity of one appearance, each channel divided by 255.
    Rgba rgba(bool darkAppearance) const;
    // The same colours with other opacities.
    SkinTone opacity(double newLightAlpha, double newDarkAlpha) const;

    bool operator==(const SkinTone&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SkinTone& skinTone);

// The semantic colour tokens of one skin.
struct SkinTokens {
    SkinTone bg, surface, sunken, elevated, line, fg, muted, subtle, accent, onAccent, accentSoft, success, danger,
        warning, mark, markText, knobOn, glassTint;

    static const SkinTokens aurora;
    static const SkinTokens indigo;
    static const SkinTokens graphite;
    static const SkinTokens& of(Skin skin);

    // Text drawn in the accent colour on ordinary backgrounds: a lighter or darker shade of the
    // aurora and indigo accents so that it stays readable; any other accent unchanged.
    SkinTone accentText() const;
    // Text drawn in the danger colour on ordinary backgrounds (a light colour picked by the accent).
    SkinTone dangerText() const;

    // Labels that mark work done in the cloud or on this machine, whatever the skin, and the
    // opacity at which their tone fills the chip behind such a label.
    static constexpr SkinTone cloud{0x1657C7, 0x7DB0FF};
    static constexpr SkinTone local{0x0A6B4A, 0x4ADE9A};
    static constexpr double sourceChipAlpha = 0.13;

    // The brand gradient's ends.
    static constexpr std::uint32_t brandStart = 0x534AB7;
    static constexpr std::uint32_t brandEnd = 0x1D9E75;
};

// Corner radii in points.
struct SkinRadii {
    double control = 0, button = 0, card = 0, panel = 0, sheet = 0;

    static SkinRadii of(Skin skin);
    static constexpr double inset = 10;

    bool operator==(const SkinRadii&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SkinRadii& skinRadii);

}  // namespace tolvex
