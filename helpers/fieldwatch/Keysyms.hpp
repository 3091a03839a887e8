#pragma once

#include <cstdint>

// X keysyms for the characters fieldwatch types and the keys it watches.
namespace tolvex::fieldwatch {

// The keysym that produces a character: Latin-1 characters have keysyms of the same value, every other
// character its Unicode keysym (0x01000000 + code point).
std::uint32_t keysymForCodePoint(char32_t codePoint);

// The keys the watcher tells apart; every other key is `other`.
enum class KeyKind { tab, escape, backspace, z, x, v, other };

// The kind of key whose unshifted keysym is `keysym`.
KeyKind keyKindOfKeysym(std::uint32_t keysym);

}  // namespace tolvex::fieldwatch
