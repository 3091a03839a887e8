#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

class Localizer;

// A global hotkey: a key with its modifiers, stored in the settings as an accelerator text such as
// "CommandOrControl+Shift+K". Key codes and modifier bits are those the stored texts were first written with
// (the classic Mac key codes and event modifier flags); x11() and fromX11() are the one place where they meet
// the X server's key codes and modifier state, and the binder and the recorder convert only through them.
struct Hotkey {
    // Modifier bits. On X11 Command and Control are both the Ctrl key, Option is Alt (Mod1) and Super is the
    // Super key (Mod4); a pressed Ctrl reads as Command, so recorded texts say "CommandOrControl".
    static constexpr std::uint32_t cmd = 256;
    static constexpr std::uint32_t shift = 512;
    static constexpr std::uint32_t option = 2048;
    static constexpr std::uint32_t control = 4096;
    static constexpr std::uint32_t super = 8192;

    // What a key press in a hotkey recorder field gives.
    struct Recorded {
        enum class Kind { hotkey, needsModifier, unsupported };
        Kind kind = Kind::unsupported;
        std::string accelerator;  // only for a hotkey

        static Recorded hotkey(std::string accelerator) { return {Kind::hotkey, std::move(accelerator)}; }
        static Recorded needsModifier() { return {Kind::needsModifier, {}}; }
        static Recorded unsupported() { return {Kind::unsupported, {}}; }
        friend bool operator==(const Recorded&, const Recorded&) = default;
    };

    // A key on the X server: its key code and the modifier state bits of the core protocol.
    struct X11Key {
        std::uint32_t keycode = 0;
        std::uint32_t state = 0;
        friend bool operator==(const X11Key&, const X11Key&) = default;
    };
    static constexpr std::uint32_t x11Shift = 1;
    static constexpr std::uint32_t x11Control = 4;
    static constexpr std::uint32_t x11Alt = 8;     // Mod1
    static constexpr std::uint32_t x11Super = 64;  // Mod4

    std::uint32_t keyCode = 0;  // the Apple keyboard's virtual key code, as the settings store it
    std::uint32_t modifiers = 0;

    // Parts joined by "+", each a modifier word or a key name in any case, with spaces and tabs around them;
    // modifiers in any order, exactly one key. Nothing for anything else.
    static std::optional<Hotkey> parse(std::string_view accelerator);

    // The key's name as recorded texts write it ("K", "Space", "num5", "F5"); nothing for a key outside the table.
    static std::optional<std::string> keyName(std::uint32_t keyCode);

    // The accelerator text of a pressed key: Escape and keys outside the table are unsupported, and a key other
    // than F1–F20 needs Ctrl, Alt or Super (Shift alone is not enough).
    static Recorded record(std::uint32_t keyCode, std::uint32_t modifiers);

    // The key caps that show an accelerator text: "Ctrl", "Alt", "Shift", "Super" as present, then the key, whose
    // name is a word in the language of `t` where the key has one ("Space"). Any text has caps, even one that does
    // not parse. Only the shown form: the stored text is never made from caps.
    static std::vector<std::string> keycaps(std::string_view accelerator, const Localizer& t);

    // The X server's key code of the key at this key's place on a US keyboard (evdev code + 8) and the modifier
    // state that holds these modifiers; nothing for a key outside the table.
    std::optional<X11Key> x11() const;

    // The hotkey of a key pressed on the X server; modifiers other than Shift, Ctrl, Alt and Super (Caps Lock,
    // Num Lock, AltGr) are left out. Nothing for a key outside the table.
    static std::optional<Hotkey> fromX11(std::uint32_t keycode, std::uint32_t state);

    friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, Hotkey::Recorded::Kind kind);
std::ostream& operator<<(std::ostream& out, const Hotkey::Recorded& recorded);
std::ostream& operator<<(std::ostream& out, const Hotkey::X11Key& x11Key);

}  // namespace tolvex
