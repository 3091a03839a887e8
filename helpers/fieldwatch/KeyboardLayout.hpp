#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

typedef struct _XDisplay Display;
struct _XkbDesc;

// The core keyboard's mapping and lock state, for finding the key that types a character as applications
// will read it: in the active group, with the locked modifiers (Caps Lock, Num Lock) in effect, including the
// capital that a Caps Lock the key does not use itself makes of its letter. One thread uses it.
namespace tolvex::fieldwatch {

struct Stroke {
    unsigned keycode = 0;
    bool shifted = false;
};

// The levels to give a spare key so that it types the character whatever Caps Lock and Shift do, best
// first: a letter with both its cases, or the character twice. Two equal levels, or a pair the server knows
// as lower and upper case, get the alphabetic key type, which uses Caps Lock itself, so that applications do
// not capitalise what it types.
std::vector<std::vector<std::uint32_t>> spareKeyLevels(char32_t character);

class KeyboardLayout {
public:
    explicit KeyboardLayout(Display* display);
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // Reads the mapping and the state anew.
    void refresh();

    // A key that types the character, with or without Shift, skipping keys for which `skip` holds.
    std::optional<Stroke> strokeFor(char32_t character, const std::function<bool(unsigned)>& skip) const;
    // How this key types the character, if it does.
    std::optional<Stroke> strokeOn(unsigned keycode, char32_t character) const;

private:
    char32_t typedBy(unsigned keycode, bool shifted) const;

    Display* display_;
    _XkbDesc* keymap_ = nullptr;
    unsigned group_ = 0;
    unsigned lockedModifiers_ = 0;
};

}  // namespace tolvex::fieldwatch
