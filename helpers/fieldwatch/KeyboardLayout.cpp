#include "KeyboardLayout.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

namespace tolvex::fieldwatch {

std::vector<std::vector<std::uint32_t>> spareKeyLevels(char32_t character) {
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
    if (keysym == XKB_KEY_NoSymbol) return {};
    const xkb_keysym_t lower = xkb_keysym_to_lower(keysym);
    const xkb_keysym_t upper = xkb_keysym_to_upper(keysym);
    std::vector<std::vector<std::uint32_t>> levels;
    // Some letters have a capital that is no character of its own (ß).
    if (lower != upper && xkb_keysym_to_utf32(lower) != 0 && xkb_keysym_to_utf32(upper) != 0) {
        levels.push_back({lower, upper});
    }
    levels.push_back({keysym, keysym});
    return levels;
}

KeyboardLayout::KeyboardLayout(Display* display) : display_(display) {}

KeyboardLayout::~KeyboardLayout() {
    if (keymap_) XkbFreeKeyboard(keymap_, 0, True);
}

void KeyboardLayout::refresh() {
    if (keymap_) XkbFreeKeyboard(keymap_, 0, True);
    keymap_ = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    group_ = state.group;
    lockedModifiers_ = state.locked_mods;
}

char32_t KeyboardLayout::typedBy(unsigned keycode, bool shifted) const {
    const unsigned modifiers = lockedModifiers_ | (shifted ? ShiftMask : 0);
    unsigned consumed = 0;
    KeySym keysym = NoSymbol;
    if (!XkbTranslateKeyCode(keymap_, static_cast<KeyCode>(keycode), XkbBuildCoreState(modifiers, group_), &consumed,
                             &keysym)) {
        return 0;
    }
    // Applications capitalise a letter when Caps Lock is on and the key's own levels did not use it.
    auto symbol = static_cast<xkb_keysym_t>(keysym);
    if ((modifiers & LockMask) && !(consumed & LockMask)) symbol = xkb_keysym_to_upper(symbol);
    return xkb_keysym_to_utf32(symbol);
}

std::optional<Stroke> KeyboardLayout::strokeOn(unsigned keycode, char32_t character) const {
    if (!keymap_ || keycode < keymap_->min_key_code || keycode > keymap_->max_key_code) return std::nullopt;
    for (const bool shifted : {false, true}) {
        if (typedBy(keycode, shifted) == character) return Stroke{keycode, shifted};
    }
    return std::nullopt;
}

std::optional<Stroke> KeyboardLayout::strokeFor(char32_t character, const std::function<bool(unsigned)>& skip) const {
    if (!keymap_) return std::nullopt;
    for (unsigned keycode = keymap_->min_key_code; keycode <= keymap_->max_key_code; ++keycode) {
        if (skip(keycode)) continue;
        if (const auto stroke = strokeOn(keycode, character)) return stroke;
    }
    return std::nullopt;
}

}  // namespace tolvex::fieldwatch
