#include "App/Skin.hpp"

#include <atomic>
#include <ostream>

#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

std::atomic<Skin> currentSkin{Skin::aurora};

constexpr SkinTone auroraAccent{0x087355, 0x34D399};
constexpr SkinTone indigoAccent{0x5B4FD9, 0x8B80FF};

double channel(std::uint32_t colour, int shift) { return static_cast<double>((colour >> shift) & 0xFF) / 255.0; }

}  // namespace

std::string_view rawValue(Skin skin) {
    switch (skin) {
        case Skin::aurora:
            return "aurora";
        case Skin::indigo:
            return "indigo";
        case Skin::graphite:
            return "graphite";
    }
    return "aurora";
}

namespace Skins {

Skin current() { return currentSkin.load(); }

void setCurrent(Skin skin) { currentSkin.store(skin); }

Skin from(std::optional<std::string_view> name) {
    if (name == "indigo") return Skin::indigo;
    if (name == "graphite") return Skin::graphite;
    return Skin::aurora;
}

bool glass(Skin skin) { return skin == Skin::aurora; }

bool capsules(Skin skin) { return skin != Skin::graphite; }

}  // namespace Skins

Rgba SkinTone::rgba(bool darkAppearance) const {
    auto colour = darkAppearance ? dark : light;
    return {channel(colour, 16), channel(colour, 8), channel(colour, 0), darkAppearance ? darkAlpha : lightAlpha};
}

SkinTone SkinTone::opacity(double newLightAlpha, double newDarkAlpha) const {
    return {light, dark, newLightAlpha, newDarkAlpha};
}

// Fields: bg, surface, sunken, elevated, line, fg, muted, subtle, accent, onAccent, accentSoft, success,
// danger, warning, mark, markText, knobOn, glassTint.
constexpr SkinTokens SkinTokens::aurora{
    {0xEEECF5, 0x121119},
    {0xFFFFFF, 0x2C2A3A, 0.74, 0.62},
    {0xFFFFFF, 0xFFFFFF, 0.5, 0.06},
    {0xFFFFFF, 0x34324A, 1, 0.92},
    {0x141228, 0xFFFFFF, 0.1, 0.1},
    {0x14131A, 0xF1F0F6},
    {0x4A4758, 0xB3B0C2},
    {0x5E5B6E, 0x9B98AD},
    auroraAccent,
    {0xFFFFFF, 0x04261C},
    {0xD2F1E5, 0x34D399, 1, 0.16},
    {0x087355, 0x34D399},
    {0xD92D3F, 0xFF6B78},
    {0x9A6512, 0xF2B84B},
    {0xE2DFFB, 0x8B80FF, 1, 0.3},
    {0x4337B8, 0xD0CBFF},
    {0xFFFFFF, 0xFFFFFF},
    {0xF4F2FA, 0x16151E, 0.55, 0.6},
};

constexpr SkinTokens SkinTokens::indigo{
    {0xF2F0FB, 0x15132A}, {0xFFFFFF, 0x1D1A38}, {0xEEECF8, 0x19172F},          {0xFFFFFF, 0x26234A},
    {0xDFDBF1, 0x312D58}, {0x17161D, 0xEDECF3}, {0x55526A, 0xA9A6B8},          {0x6B687C, 0x9894AE},
    indigoAccent,         {0xFFFFFF, 0x0F0D1F}, {0xEEECFD, 0x2C2856},          {0x12916A, 0x3ECF9A},
    {0xD93A4A, 0xFF6B78}, {0x9A6512, 0xF2B84B}, {0xE6E3FC, 0x6D62F0, 1, 0.35}, {0x4A3FC4, 0xC4BEFF},
    {0xFFFFFF, 0xFFFFFF}, {0xF2F0FB, 0x15132A},
};

constexpr SkinTokens SkinTokens::graphite{
    {0xFAFAFA, 0x111113}, {0xFFFFFF, 0x18181B}, {0xF4F4F5, 0x1F1F23}, {0xFFFFFF, 0x27272A}, {0xE4E4E7, 0x2E2E33},
    {0x18181B, 0xFAFAFA}, {0x52525B, 0xA1A1AA}, {0x6E6E77, 0x8E8E97}, {0x18181B, 0xFAFAFA}, {0xFFFFFF, 0x111113},
    {0xF4F4F5, 0x27272A}, {0x15803D, 0x4ADE80}, {0xDC2626, 0xF87171}, {0xB45309, 0xFBBF24}, {0xFEF08A, 0x4D4512},
    {0x18181B, 0xFEF9C3}, {0xFFFFFF, 0x111113}, {0xFAFAFA, 0x111113},
};

const SkinTokens& SkinTokens::of(Skin skin) {
    switch (skin) {
        case Skin::aurora:
            return aurora;
        case Skin::indigo:
            return indigo;
        case Skin::graphite:
            return graphite;
    }
    return aurora;
}

SkinTone SkinTokens::accentText() const {
    if (accent.light == indigoAccent.light && accent.dark == indigoAccent.dark && accent.lightAlpha == 1) {
        return {indigoAccent.light, accent.darkAlpha == 1 ? 0x9D94FFu : indigoAccent.dark, accent.lightAlpha,
                accent.darkAlpha};
    }
    if (accent == auroraAccent) return {0x0A6B50, 0x6EE7B7};
    return accent;
}

SkinTone SkinTokens::dangerText() const {
    std::uint32_t light = accent == auroraAccent ? 0xCB2A3B : accent == indigoAccent ? 0xC33442 : 0xD72525;
    return {light, danger.dark};
}

SkinRadii SkinRadii::of(Skin skin) {
    switch (skin) {
        case Skin::aurora:
            return {12, 100, 16, 20, 14};
        case Skin::indigo:
            return {10, 100, 14, 16, 14};
        case Skin::graphite:
            return {6, 6, 8, 10, 10};
    }
    return {12, 100, 16, 20, 14};
}

std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
    return FieldPrinter(out)("r", rgb.r)("g", rgb.g)("b", rgb.b).done();
}

std::ostream& operator<<(std::ostream& out, const Rgba& rgba) {
    return FieldPrinter(out)("r", rgba.r)("g", rgba.g)("b", rgba.b)("a", rgba.a).done();
}

std::ostream& operator<<(std::ostream& out, const SkinRadii& skinRadii) {
    return FieldPrinter(out)("control", skinRadii.control)("button", skinRadii.button)("card", skinRadii.card)(
               "panel", skinRadii.panel)("sheet", skinRadii.sheet)
        .done();
}

std::ostream& operator<<(std::ostream& out, const SkinTone& skinTone) {
    return FieldPrinter(out)("light", skinTone.light)("dark", skinTone.dark)("lightAlpha", skinTone.lightAlpha)(
               "darkAlpha", skinTone.darkAlpha)
        .done();
}

}  // namespace tolvex
