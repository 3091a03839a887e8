#pragma once

#include <cstdint>

// The keys fieldwatch watches, by their X keysyms.
namespace tolvex::fieldwatch {

// The keys the watcher tells apart; every other key is `other`.
enum class KeyKind { tab, escape, backspace, z, x, v, other };

// The kind of key whose unshifted keysym is `keysym`.
KeyKind keyKindOfKeysym(std::uint32_t keysym);

}  // namespace tolvex::fieldwatch
