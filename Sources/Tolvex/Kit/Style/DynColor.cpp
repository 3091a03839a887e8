/*
 * Turns a DynColor into a concrete colour at the moment of asking: its kind picks the one member
 * that counts, the appearance picks light or dark, and the opacity factor is applied last.
 */
#include "Kit/Style/DynColor.hpp"

#include "Kit/Style/A.hpp"

namespace tolvex {

Rgba DynColor::rgba(Appearance appearance, Skin skin) const {
    const bool dark = appearance == Appearance::dark;
    Rgba colour;
    switch (kind_) {
        case Kind::token:
            colour = A::rgba(token_, dark, skin);
            break;
        case Kind::field:
            colour = toneOf(field_, SkinTokens::of(skin)).rgba(dark);
            break;
        case Kind::tone:
            colour = tone_.rgba(dark);
            break;
    }
    // Scales the tone's own alpha rather than replacing it: A::line in light has 0.08, so at
    // opacity 0.7 it paints with 0.056.
    colour.a *= opacity_;
    return colour;
}

QColor resolve(const DynColor& colour, Appearance appearance, Skin skin) {
    const auto [r, g, b, a] = colour.rgba(appearance, skin);
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

SkinTone toneOf(SkinField field, const SkinTokens& tokens) {
    // Indexed by SkinField's value, so the order must match the enum's first 18 names.
    static constexpr SkinTone SkinTokens::*fields[] = {
        &SkinTokens::bg,     &SkinTokens::surface,  &SkinTokens::sunken,     &SkinTokens::elevated,
        &SkinTokens::line,   &SkinTokens::fg,       &SkinTokens::muted,      &SkinTokens::subtle,
        &SkinTokens::accent, &SkinTokens::onAccent, &SkinTokens::accentSoft, &SkinTokens::success,
        &SkinTokens::danger, &SkinTokens::warning,  &SkinTokens::mark,       &SkinTokens::markText,
        &SkinTokens::knobOn, &SkinTokens::glassTint};
    // accentText and dangerText are 18 and 19, past the end of the array, so they must be caught
    // before the lookup.
    switch (field) {
        case SkinField::accentText:
            return tokens.accentText();
        case SkinField::dangerText:
            return tokens.dangerText();
        default:
            return tokens.*fields[static_cast<int>(field)];
    }
}

}  // namespace tolvex
