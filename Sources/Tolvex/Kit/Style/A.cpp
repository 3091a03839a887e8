/*
 * Looks up the A family's colours in one constant table, indexed by the token's enum value. A
 * lookup first picks the source, which is the entry's own pair, a field of the skin's tokens or
 * full transparency, and then takes the light or dark half of that tone. Nothing is stored between
 * calls, so a new skin or appearance shows as soon as the caller asks again.
 */
#include "Kit/Style/A.hpp"

#include <array>

namespace tolvex::A {

namespace {

// What a token takes outside aurora.
enum class Outside { pair, field, transparent };

struct Token {
    std::string_view name;
    SkinTone pair;  // aurora's light and dark colours; every skin's for a fixed pair
    Outside outside = Outside::pair;
    // Read only when outside is Outside::field, so the other entries leave it null.
    SkinTone SkinTokens::*field = nullptr;
};

// Takes each colour next to its alpha, while SkinTone lists both colours before both alphas, hence
// the reordering.
constexpr SkinTone tone(std::uint32_t light, double lightAlpha, std::uint32_t dark, double darkAlpha) {
    return {light, dark, lightAlpha, darkAlpha};
}

constexpr Token skinned(std::string_view name, SkinTone pair, SkinTone SkinTokens::*field) {
    return {name, pair, Outside::field, field};
}

constexpr Token fixed(std::string_view name, SkinTone pair) { return {name, pair}; }

// The rows must keep AToken's order, since a token's value is its index: surface2 is 10 and finds
// the eleventh row. Swapping two rows would swap their colours and names and still compile.
constexpr std::array<Token, aTokenCount> tokens{{
    skinned("bg", tone(0xEEECF5, 1, 0x121119, 1), &SkinTokens::bg),
    fixed("fg", tone(0x14131A, 1, 0xF1F0F6, 1)),
    fixed("muted", tone(0x4A4758, 1, 0xB3B0C2, 1)),
    fixed("subtle", tone(0x5E5B6E, 1, 0x9B98AD, 1)),
    fixed("line", tone(0x141228, 0.08, 0xFFFFFF, 0.07)),
    fixed("soft", tone(0x141228, 0.06, 0xFFFFFF, 0.06)),
    fixed("soft5", tone(0x141228, 0.05, 0xFFFFFF, 0.05)),
    fixed("sidebarLine", tone(0x141228, 0.08, 0xFFFFFF, 0.08)),
    fixed("soft2", tone(0x141228, 0.1, 0xFFFFFF, 0.1)),
    skinned("surface", tone(0xFFFFFF, 0.82, 0x2C2A3A, 0.55), &SkinTokens::surface),
    skinned("surface2", tone(0xFFFFFF, 1, 0x34324A, 0.72), &SkinTokens::sunken),
    fixed("panelBg", tone(0xFFFFFF, 0.4, 0x121119, 0.3)),
    skinned("sidebarBg", tone(0xFFFFFF, 0.55, 0x2C2A3A, 0.45), &SkinTokens::surface),
    skinned("accent", tone(0x087355, 1, 0x34D399, 1), &SkinTokens::accent),
    skinned("onAccent", tone(0xFFFFFF, 1, 0x04261C, 1), &SkinTokens::onAccent),
    skinned("sel", tone(0xD2F1E5, 1, 0x34D399, 0.14), &SkinTokens::accentSoft),
    fixed("segOn", tone(0xFFFFFF, 1, 0xFFFFFF, 0.14)),
    fixed("local", tone(0x087355, 1, 0x34D399, 1)),
    fixed("cloud", tone(0x3D5FD9, 1, 0x7C9BFF, 1)),
    fixed("mark", tone(0xE2DFFB, 1, 0x8B80FF, 1)),
    fixed("markText", tone(0x4337B8, 1, 0xD0CBFF, 1)),
    fixed("danger", tone(0xD92D3F, 1, 0xFF6B78, 1)),
    fixed("dangerText", tone(0xB4232F, 1, 0xFF9AA5, 1)),
    fixed("warn", tone(0x9A6512, 1, 0xF2B84B, 1)),
    fixed("hint", tone(0xE2DFFB, 1, 0x8B80FF, 0.13)),
    fixed("keyBg", tone(0x141228, 0.08, 0xFFFFFF, 0.09)),
    fixed("keyOnAccent", tone(0x000000, 0.24, 0x04261C, 0.14)),
    fixed("keyOnAccentRing", tone(0xFFFFFF, 0.35, 0x04261C, 0.35)),
    fixed("pop", tone(0xFFFFFF, 1, 0x282636, 0.98)),
    fixed("okBg", tone(0x34D399, 0.1, 0x34D399, 0.1)),
    fixed("warnBg", tone(0xF2B84B, 0.15, 0xF2B84B, 0.15)),
    fixed("badBg", tone(0xFF6B78, 0.15, 0xFF6B78, 0.15)),
    fixed("warnStrip", tone(0xF2B84B, 0.12, 0xF2B84B, 0.12)),
    fixed("badStrip", tone(0xFF6B78, 0.12, 0xFF6B78, 0.12)),
    {"glowIndigo", tone(0x534AB7, 0.12, 0x534AB7, 0.28), Outside::transparent},
    {"glowGreen", tone(0x1D9E75, 0.1, 0x1D9E75, 0.2), Outside::transparent},
}};

}  // namespace

Rgba rgba(AToken token, bool dark, Skin skin) {
    const Token& entry = tokens[static_cast<int>(token)];
    // Aurora goes before the entry's own rule, so skinned tokens and glows show their table pair
    // there: sel in dark aurora is 0x34D399 at 0.14.
    if (skin == Skin::aurora || entry.outside == Outside::pair) return entry.pair.rgba(dark);
    if (entry.outside == Outside::transparent) return {0, 0, 0, 0};
    // Only Outside::field is left here, and skinned() sets it together with a field: surface2 in
    // indigo reads that skin's sunken tone.
    return (SkinTokens::of(skin).*entry.field).rgba(dark);
}

std::string_view name(AToken token) { return tokens[static_cast<int>(token)].name; }

}  // namespace tolvex::A
