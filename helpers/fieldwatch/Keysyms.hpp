#pragma once

#include <cstdint>
#include <iosfwd>

// The keys fieldwatch watches, by their X keysyms.
namespace tolvex::fieldwatch {

// The keys the watcher tells apart; every other key is `other`.
enum class KeyKind { tab, escape, backspace, z, x, v, other };

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, KeyKind keyKind);

// The kind of key whose unshifted keysym is `keysym`.
KeyKind keyKindOfKeysym(std::uint32_t keysym);

}  // namespace tolvex::fieldwatch
