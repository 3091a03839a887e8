#pragma once

#include <string_view>

#include "Kit/Style/DynColor.hpp"

// The A family's semantic colours. Each token has a light and a dark colour in skin aurora; in indigo and graphite a
// skinned token takes a field of that skin's tokens instead (the glows turn transparent), a fixed pair keeps its
// colours in every skin.
namespace tolvex::A {

inline constexpr DynColor bg{AToken::bg};
inline constexpr DynColor fg{AToken::fg};
inline constexpr DynColor muted{AToken::muted};
inline constexpr DynColor subtle{AToken::subtle};
inline constexpr DynColor line{AToken::line};
inline constexpr DynColor soft{AToken::soft};
inline constexpr DynColor soft5{AToken::soft5};
inline constexpr DynColor sidebarLine{AToken::sidebarLine};
inline constexpr DynColor soft2{AToken::soft2};
inline constexpr DynColor surface{AToken::surface};
inline constexpr DynColor surface2{AToken::surface2};
inline constexpr DynColor panelBg{AToken::panelBg};
inline constexpr DynColor sidebarBg{AToken::sidebarBg};
inline constexpr DynColor accent{AToken::accent};
inline constexpr DynColor onAccent{AToken::onAccent};
inline constexpr DynColor sel{AToken::sel};
inline constexpr DynColor segOn{AToken::segOn};
inline constexpr DynColor local{AToken::local};
inline constexpr DynColor cloud{AToken::cloud};
inline constexpr DynColor mark{AToken::mark};
inline constexpr DynColor markText{AToken::markText};
inline constexpr DynColor danger{AToken::danger};
inline constexpr DynColor dangerText{AToken::dangerText};
inline constexpr DynColor warn{AToken::warn};
inline constexpr DynColor hint{AToken::hint};
inline constexpr DynColor keyBg{AToken::keyBg};
inline constexpr DynColor keyOnAccent{AToken::keyOnAccent};
inline constexpr DynColor keyOnAccentRing{AToken::keyOnAccentRing};
inline constexpr DynColor pop{AToken::pop};
inline constexpr DynColor okBg{AToken::okBg};
inline constexpr DynColor warnBg{AToken::warnBg};
inline constexpr DynColor badBg{AToken::badBg};
inline constexpr DynColor warnStrip{AToken::warnStrip};
inline constexpr DynColor badStrip{AToken::badStrip};
inline constexpr DynColor glowIndigo{AToken::glowIndigo};
inline constexpr DynColor glowGreen{AToken::glowGreen};

// A token's colour in an appearance and a skin.
Rgba rgba(AToken token, bool dark, Skin skin);
// The token's name, as the code spells it ("surface2").
std::string_view name(AToken token);

}  // namespace tolvex::A
