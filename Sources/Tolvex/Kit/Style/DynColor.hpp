#pragma once

#include <QColor>
#include <QMetaType>

#include <cstdint>

#include "App/Skin.hpp"
#include "Kit/Style/Appearance.hpp"

namespace tolvex {

// The 36 semantic colours of the A family, in their table's order.
enum class AToken : std::uint8_t {
    bg,
    fg,
    muted,
    subtle,
    line,
    soft,
    soft5,
    sidebarLine,
    soft2,
    surface,
    surface2,
    panelBg,
    sidebarBg,
    accent,
    onAccent,
    sel,
    segOn,
    local,
    cloud,
    mark,
    markText,
    danger,
    dangerText,
    warn,
    hint,
    keyBg,
    keyOnAccent,
    keyOnAccentRing,
    pop,
    okBg,
    warnBg,
    badBg,
    warnStrip,
    badStrip,
    glowIndigo,
    glowGreen
};
inline constexpr int aTokenCount = 36;

// The 20 colours of one skin's set for the DS family: the 18 token fields, then the two text tones.
enum class SkinField : std::uint8_t {
    bg,
    surface,
    sunken,
    elevated,
    line,
    fg,
    muted,
    subtle,
    accent,
    onAccent,
    accentSoft,
    success,
    danger,
    warning,
    mark,
    markText,
    knobOn,
    glassTint,
    accentText,
    dangerText
};
inline constexpr int skinFieldCount = 20;

// A colour decided only when it is painted: an A token, a field of the current skin's set, or a fixed tone (two
// appearances) or sRGB colour, each with an opacity factor. Widgets keep DynColors, never the QColor they resolve to.
class DynColor {
public:
    constexpr DynColor() : DynColor(AToken::fg) {}
    constexpr DynColor(AToken token) : kind_(Kind::token), token_(token) {}
    constexpr DynColor(SkinField field) : kind_(Kind::field), field_(field) {}
    constexpr explicit DynColor(SkinTone tone) : kind_(Kind::tone), tone_(tone) {}
    // One sRGB colour (0xRRGGBB) in both appearances.
    static constexpr DynColor srgb(std::uint32_t rgb, double alpha = 1) {
        return DynColor(SkinTone{rgb, rgb, alpha, alpha});
    }

    // The same colour with its opacity multiplied by `factor` ("line at 0.7").
    constexpr DynColor opacity(double factor) const {
        DynColor copy = *this;
        copy.opacity_ *= factor;
        return copy;
    }

    // Red, green, blue and alpha in 0…1 for an appearance and a skin.
    Rgba rgba(Appearance appearance, Skin skin) const;

    bool operator==(const DynColor&) const = default;

private:
    enum class Kind : std::uint8_t { token, field, tone };
    Kind kind_;
    AToken token_ = AToken::fg;
    SkinField field_ = SkinField::fg;
    SkinTone tone_{};
    double opacity_ = 1;
};

// The colour to paint with, in paintEvent only.
QColor resolve(const DynColor& colour, Appearance appearance, Skin skin);

// The tone of a field in a skin's tokens.
SkinTone toneOf(SkinField field, const SkinTokens& tokens);

}  // namespace tolvex

Q_DECLARE_METATYPE(tolvex::DynColor)
