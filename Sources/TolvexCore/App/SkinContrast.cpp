#include "App/SkinContrast.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace tolvex::SkinContrast {

namespace {

constexpr Rgb white{1, 1, 1};

double linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Rgb mix(Rgb under, Rgb over, double alpha) {
    return {under.r * (1 - alpha) + over.r * alpha, under.g * (1 - alpha) + over.g * alpha,
            under.b * (1 - alpha) + over.b * alpha};
}

// The audit of one appearance, appended to `entries`.
void appendAppearance(std::vector<Entry>& entries, Skin skin, bool dark) {
    const SkinTokens& tokens = SkinTokens::of(skin);
    const std::string prefix = std::string(rawValue(skin)) + (dark ? " dark" : " light");
    auto add = [&](const std::string& what, Rgb first, Rgb second) {
        entries.push_back({prefix + what, ratio(first, second)});
    };
    auto seen = [&](const SkinTone& tone) { return resolved(tone, dark); };

    Rgb ground = resolved(tokens.bg, dark);
    Rgb card = resolved(tokens.surface, dark, ground);
    const std::array<std::pair<const char*, Rgb>, 4> backgrounds{{
        {"ground", ground},
        {"card", card},
        {"chip", resolved(tokens.sunken, dark, card)},
        {"sheet", resolved(tokens.elevated, dark, ground)},
    }};

    const std::array<std::pair<const char*, const SkinTone*>, 4> texts{
        {{"fg", &tokens.fg}, {"muted", &tokens.muted}, {"subtle", &tokens.subtle}, {"accent", &tokens.accent}}};
    for (const auto& [name, tone] : texts) {
        for (const auto& [background, colour] : backgrounds) {
            add(std::string(" ") + name + " on the " + background, seen(*tone), colour);
        }
    }
    SkinTone accentText = tokens.accentText(), dangerText = tokens.dangerText();
    add(" accentText on accentSoft", seen(accentText), resolved(tokens.accentSoft, dark, card));
    for (const auto& [background, colour] : backgrounds) {
        add(std::string(" accentText on the ") + background, seen(accentText), colour);
        add(std::string(" dangerText on the ") + background, seen(dangerText), colour);
    }
    add(" onAccent on the accent", seen(tokens.onAccent), seen(tokens.accent));
    for (const auto& [name, tone] : {std::pair{"cloud", SkinTokens::cloud}, std::pair{"local", SkinTokens::local}}) {
        auto rgba = tone.rgba(dark);
        Rgb chip = mix(ground, {rgba.r, rgba.g, rgba.b}, SkinTokens::sourceChipAlpha);
        add(std::string(" ") + name + " on its chip", seen(tone), chip);
    }
    add(" the word said on its mark", seen(tokens.markText), resolved(tokens.mark, dark, card));
}

}  // namespace

Rgb resolved(const SkinTone& tone, bool dark, std::optional<Rgb> over) {
    auto colour = tone.rgba(dark);
    return mix(over.value_or(white), {colour.r, colour.g, colour.b}, colour.a);
}

double luminance(Rgb colour) {
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double ratio(Rgb first, Rgb second) {
    double a = luminance(first), b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<Entry> pairs(Skin skin) {
    std::vector<Entry> entries;
    appendAppearance(entries, skin, false);
    appendAppearance(entries, skin, true);
    return entries;
}

}  // namespace tolvex::SkinContrast
