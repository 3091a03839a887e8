#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// The DS family's palette: 20 colours of one skin, from its tokens (the 18 fields, then accentText and dangerText).
struct SkinColors {
    DynColor bg, surface, sunken, elevated, line, fg, muted, subtle, accent, onAccent, accentSoft, success, danger,
        warning, mark, markText, knobOn, glassTint, accentText, dangerText;

    // The colours of these tokens, whatever skin is current.
    explicit SkinColors(const SkinTokens& tokens);

    static const SkinColors aurora;
    static const SkinColors indigo;
    static const SkinColors graphite;
    static const SkinColors& of(Skin skin);
    // The set of the skin current when a colour is painted: each field follows a later skin change.
    static const SkinColors& current();
    // A fixed tone in the appearance of wherever it is painted.
    static DynColor ns(const SkinTone& tone) { return DynColor(tone); }

    // The colour of a field.
    const DynColor& operator[](SkinField field) const;
    static std::string_view name(SkinField field);

private:
    SkinColors();
    static DynColor SkinColors::*member(SkinField field);
};

// The badge colours of cloud and on-device models, in every skin.
namespace Palette {
inline constexpr DynColor nsCloud{SkinTokens::cloud};
inline constexpr DynColor nsLocal{SkinTokens::local};
}  // namespace Palette

// The tint of each tab of the settings window's sidebar, in the sidebar's order; the same in every skin.
struct SettingsTabTint {
    std::string_view tab;  // the tab's name: "provider", "assistant", ...
    SkinTone tone;
};
inline constexpr std::array<SettingsTabTint, 9> settingsTabTints{{
    {"provider", {0x5B4FD9, 0x8B82FF}},
    {"assistant", {0x7C4DDB, 0xA98BFA}},
    {"voice", {0xD9343F, 0xFF7A85}},
    {"interpreter", {0x0B7F5F, 0x34D399}},
    {"styles", {0x2366D1, 0x6EA8FF}},
    {"appearance", {0xC23A80, 0xF27BB8}},
    {"hotkeys", {0x5E5B70, 0xB3B0C2}},
    {"permissions", {0x0C8187, 0x3CC9CF}},
    {"licenses", {0x56647A, 0xA7B4C8}},
}};
// The tint of a tab by name; none for a name not in the table.
std::optional<DynColor> settingsTabTint(std::string_view tab);

}  // namespace tolvex
