#include "Desktop/Hotkey.hpp"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <map>
#include <ostream>

#include "Localization/Localizer.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

// One key: its name in upper case, its stored key code and its Linux input event code, which names the same
// place on the keyboard. Stored codes are the Apple keyboard's virtual key codes (Escape is 53), as the settings
// keep them; the evdev and X11 codes are derived from them here.
struct Key {
    std::string_view name;
    std::uint32_t code;
    std::uint32_t evdev;
};

// Four keys a row, aligned by hand.
// clang-format off
constexpr std::array<Key, 92> keys{{
    {"A", 0, KEY_A},           {"S", 1, KEY_S},         {"D", 2, KEY_D},         {"F", 3, KEY_F},
    {"H", 4, KEY_H},           {"G", 5, KEY_G},         {"Z", 6, KEY_Z},         {"X", 7, KEY_X},
    {"C", 8, KEY_C},           {"V", 9, KEY_V},         {"B", 11, KEY_B},        {"Q", 12, KEY_Q},
    {"W", 13, KEY_W},          {"E", 14, KEY_E},        {"R", 15, KEY_R},        {"Y", 16, KEY_Y},
    {"T", 17, KEY_T},          {"1", 18, KEY_1},        {"2", 19, KEY_2},        {"3", 20, KEY_3},
    {"4", 21, KEY_4},          {"6", 22, KEY_6},        {"5", 23, KEY_5},        {"=", 24, KEY_EQUAL},
    {"9", 25, KEY_9},          {"7", 26, KEY_7},        {"-", 27, KEY_MINUS},    {"8", 28, KEY_8},
    {"0", 29, KEY_0},          {"]", 30, KEY_RIGHTBRACE}, {"O", 31, KEY_O},      {"U", 32, KEY_U},
    {"[", 33, KEY_LEFTBRACE},  {"I", 34, KEY_I},        {"P", 35, KEY_P},        {"RETURN", 36, KEY_ENTER},
    {"L", 37, KEY_L},          {"J", 38, KEY_J},        {"'", 39, KEY_APOSTROPHE}, {"K", 40, KEY_K},
    {";", 41, KEY_SEMICOLON},  {"\\", 42, KEY_BACKSLASH}, {",", 43, KEY_COMMA},  {"/", 44, KEY_SLASH},
    {"N", 45, KEY_N},          {"M", 46, KEY_M},        {".", 47, KEY_DOT},      {"TAB", 48, KEY_TAB},
    {"SPACE", 49, KEY_SPACE},  {"`", 50, KEY_GRAVE},    {"BACKSPACE", 51, KEY_BACKSPACE},
    {"ESCAPE", 53, KEY_ESC},   {"F17", 64, KEY_F17},    {"ENTER", 76, KEY_KPENTER}, {"F18", 79, KEY_F18},
    {"F19", 80, KEY_F19},      {"NUM0", 82, KEY_KP0},   {"NUM1", 83, KEY_KP1},   {"NUM2", 84, KEY_KP2},
    {"NUM3", 85, KEY_KP3},     {"NUM4", 86, KEY_KP4},   {"NUM5", 87, KEY_KP5},   {"NUM6", 88, KEY_KP6},
    {"NUM7", 89, KEY_KP7},     {"F20", 90, KEY_F20},    {"NUM8", 91, KEY_KP8},   {"NUM9", 92, KEY_KP9},
    {"F5", 96, KEY_F5},        {"F6", 97, KEY_F6},      {"F7", 98, KEY_F7},      {"F3", 99, KEY_F3},
    {"F8", 100, KEY_F8},       {"F9", 101, KEY_F9},     {"F11", 103, KEY_F11},   {"F13", 105, KEY_F13},
    {"F16", 106, KEY_F16},     {"F14", 107, KEY_F14},   {"F10", 109, KEY_F10},   {"F12", 111, KEY_F12},
    {"F15", 113, KEY_F15},     {"HOME", 115, KEY_HOME}, {"PAGEUP", 116, KEY_PAGEUP}, {"DELETE", 117, KEY_DELETE},
    {"F4", 118, KEY_F4},       {"END", 119, KEY_END},   {"F2", 120, KEY_F2},     {"PAGEDOWN", 121, KEY_PAGEDOWN},
    {"F1", 122, KEY_F1},       {"LEFT", 123, KEY_LEFT}, {"RIGHT", 124, KEY_RIGHT}, {"DOWN", 125, KEY_DOWN},
    {"UP", 126, KEY_UP},
}};
// clang-format on

// X11 key codes are the kernel's input event codes moved up by 8.
constexpr std::uint32_t x11KeycodeOffset = 8;

// How recorded texts write the keys whose table name is not their written name.
const std::map<std::string_view, std::string_view> writtenNames = {
    {"RETURN", "Return"},     {"ENTER", "Enter"},   {"TAB", "Tab"},     {"SPACE", "Space"}, {"BACKSPACE", "Backspace"},
    {"DELETE", "Delete"},     {"ESCAPE", "Escape"}, {"HOME", "Home"},   {"END", "End"},     {"PAGEUP", "PageUp"},
    {"PAGEDOWN", "PageDown"}, {"LEFT", "Left"},     {"RIGHT", "Right"}, {"DOWN", "Down"},   {"UP", "Up"},
    {"NUM0", "num0"},         {"NUM1", "num1"},     {"NUM2", "num2"},   {"NUM3", "num3"},   {"NUM4", "num4"},
    {"NUM5", "num5"},         {"NUM6", "num6"},     {"NUM7", "num7"},   {"NUM8", "num8"},   {"NUM9", "num9"},
};

// The caps of named keys, by written name.
const std::map<std::string_view, std::string_view> keySymbols = {
    {"Up", "↑"},       {"Down", "↓"},      {"Left", "←"},   {"Right", "→"}, {"Return", "↩"},
    {"Enter", "⌤"},    {"Backspace", "⌫"}, {"Delete", "⌦"}, {"Tab", "⇥"},   {"PageUp", "⇞"},
    {"PageDown", "⇟"}, {"Home", "↖"},      {"End", "↘"},
};

// The named keys whose caps are words, and the texts that say them in the interface language, by written name.
const std::map<std::string_view, std::string_view> keyWords = {{"Space", "hk.key.space"}, {"Escape", "hk.key.escape"}};

// The cap of a key that is no modifier: its symbol, its name in the interface language, a single character upper-cased,
// else the key as written. The keypad's digits ("num5") are named with the digit.
std::string keyCap(std::string_view key, const Localizer& t) {
    if (const auto symbol = keySymbols.find(key); symbol != keySymbols.end()) return std::string(symbol->second);
    if (const auto word = keyWords.find(key); word != keyWords.end())
        return t.text(word->second).value_or(std::string(key));
    if (key.size() == 4 && key.starts_with("num") && key[3] >= '0' && key[3] <= '9' && t.has("hk.key.num"))
        return t("hk.key.num", {{"n", std::string(1, key[3])}});
    return text::graphemeCount(key) == 1 ? text::uppercased(key) : std::string(key);
}

struct Modifier {
    std::string_view word;  // lower case
    std::uint32_t bit;
};

constexpr std::array<Modifier, 11> modifierWords{{
    {"commandorcontrol", Hotkey::cmd},
    {"cmdorctrl", Hotkey::cmd},
    {"command", Hotkey::cmd},
    {"cmd", Hotkey::cmd},
    {"super", Hotkey::super},
    {"meta", Hotkey::super},
    {"control", Hotkey::control},
    {"ctrl", Hotkey::control},
    {"alt", Hotkey::option},
    {"option", Hotkey::option},
    {"shift", Hotkey::shift},
}};

// The modifier keys of this desktop, in the order their caps are shown: the hotkey bits each stands for, the bit
// it reads as when pressed (Command and Control are both the Ctrl key, and a pressed Ctrl is Command), its cap and
// its X11 state bit.
struct ModifierKey {
    std::uint32_t bits;
    std::uint32_t pressed;
    std::string_view cap;
    std::uint32_t x11State;
};
constexpr std::array<ModifierKey, 4> modifierKeys{{
    {Hotkey::cmd | Hotkey::control, Hotkey::cmd, "Ctrl", Hotkey::x11Control},
    {Hotkey::option, Hotkey::option, "Alt", Hotkey::x11Alt},
    {Hotkey::shift, Hotkey::shift, "Shift", Hotkey::x11Shift},
    {Hotkey::super, Hotkey::super, "Super", Hotkey::x11Super},
}};

// How recorded texts write the modifiers, in order.
struct Written {
    std::uint32_t bit;
    std::string_view word;
};
constexpr std::array<Written, 5> writtenModifiers{{
    {Hotkey::cmd, "CommandOrControl"},
    {Hotkey::control, "Control"},
    {Hotkey::option, "Alt"},
    {Hotkey::shift, "Shift"},
    {Hotkey::super, "Super"},
}};

// The bits that make a key other than F1–F20 a hotkey.
constexpr std::uint32_t chordBits = Hotkey::cmd | Hotkey::option | Hotkey::control | Hotkey::super;

std::string asciiCase(std::string_view text, bool upper) {
    std::string changed(text);
    for (char& c : changed) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return changed;
}

// The parts between "+", empty ones dropped, each without spaces and tabs around it.
std::vector<std::string_view> parts(std::string_view accelerator) {
    std::vector<std::string_view> found;
    std::size_t from = 0;
    while (from <= accelerator.size()) {
        const std::size_t plus = std::min(accelerator.find('+', from), accelerator.size());
        if (plus > from) found.push_back(text::trimmedSpacesAndTabs(accelerator.substr(from, plus - from)));
        from = plus + 1;
    }
    return found;
}

std::optional<std::uint32_t> modifierBit(std::string_view part) {
    const std::string word = asciiCase(part, false);
    for (const auto& modifier : modifierWords)
        if (modifier.word == word) return modifier.bit;
    return std::nullopt;
}

const Key* keyNamed(std::string_view upperName) {
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const Key& key) { return key.name == upperName; });
    return found == keys.end() ? nullptr : &*found;
}

const Key* keyWithCode(std::uint32_t code) {
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const Key& key) { return key.code == code; });
    return found == keys.end() ? nullptr : &*found;
}

bool isFunctionKey(std::string_view name) {
    return name.size() > 1 && name[0] == 'F' &&
           std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<Hotkey> Hotkey::parse(std::string_view accelerator) {
    std::optional<std::uint32_t> code;
    std::uint32_t modifiers = 0;
    for (const auto part : parts(accelerator)) {
        if (const auto bit = modifierBit(part)) {
            modifiers |= *bit;
            continue;
        }
        const Key* key = keyNamed(asciiCase(part, true));
        if (code || !key) return std::nullopt;
        code = key->code;
    }
    if (!code) return std::nullopt;
    return Hotkey{*code, modifiers};
}

std::optional<std::string> Hotkey::keyName(std::uint32_t keyCode) {
    const Key* key = keyWithCode(keyCode);
    if (!key) return std::nullopt;
    const auto written = writtenNames.find(key->name);
    return std::string(written == writtenNames.end() ? key->name : written->second);
}

Hotkey::Recorded Hotkey::record(std::uint32_t keyCode, std::uint32_t modifiers) {
    const auto name = keyName(keyCode);
    if (!name || *name == "Escape") return Recorded::unsupported();
    if (!isFunctionKey(*name) && (modifiers & chordBits) == 0) return Recorded::needsModifier();
    std::string accelerator;
    for (const auto& modifier : writtenModifiers)
        if (modifiers & modifier.bit) accelerator.append(modifier.word).append("+");
    return Recorded::hotkey(accelerator + *name);
}

std::vector<std::string> Hotkey::keycaps(std::string_view accelerator, const Localizer& t) {
    std::uint32_t modifiers = 0;
    std::string key;
    for (const auto part : parts(accelerator)) {
        if (const auto bit = modifierBit(part)) {
            modifiers |= *bit;
        } else {
            key = keyCap(part, t);
        }
    }
    std::vector<std::string> caps;
    for (const auto& modifier : modifierKeys)
        if (modifiers & modifier.bits) caps.emplace_back(modifier.cap);
    if (!key.empty()) caps.push_back(key);
    return caps;
}

std::optional<Hotkey::X11Key> Hotkey::x11() const {
    const Key* key = keyWithCode(keyCode);
    if (!key) return std::nullopt;
    std::uint32_t state = 0;
    for (const auto& modifier : modifierKeys)
        if (modifiers & modifier.bits) state |= modifier.x11State;
    return X11Key{key->evdev + x11KeycodeOffset, state};
}

std::optional<Hotkey> Hotkey::fromX11(std::uint32_t keycode, std::uint32_t state) {
    const auto found =
        std::find_if(keys.begin(), keys.end(), [&](const Key& key) { return key.evdev + x11KeycodeOffset == keycode; });
    if (found == keys.end()) return std::nullopt;
    std::uint32_t modifiers = 0;
    for (const auto& modifier : modifierKeys)
        if (state & modifier.x11State) modifiers |= modifier.pressed;
    return Hotkey{found->code, modifiers};
}

std::ostream& operator<<(std::ostream& out, const Hotkey::Recorded& recorded) {
    return FieldPrinter(out)("kind", recorded.kind)("accelerator", recorded.accelerator).done();
}

std::ostream& operator<<(std::ostream& out, Hotkey::Recorded::Kind kind) {
    switch (kind) {
        case Hotkey::Recorded::Kind::hotkey:
            return out << "hotkey";
        case Hotkey::Recorded::Kind::needsModifier:
            return out << "needsModifier";
        case Hotkey::Recorded::Kind::unsupported:
            return out << "unsupported";
    }
    return out << "Hotkey::Recorded::Kind " << int(kind);
}

std::ostream& operator<<(std::ostream& out, const Hotkey::X11Key& x11Key) {
    return FieldPrinter(out)("keycode", x11Key.keycode)("state", x11Key.state).done();
}

}  // namespace tolvex
