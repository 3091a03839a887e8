#pragma once

#include <functional>

namespace tolvex {

// Whether the app may record the microphone, and asking for it. Linux has no such permission, so both answer
// yes; the record stays replaceable for tests. Both are safe from any thread; `request` may block.
struct MicrophonePermission {
    std::function<bool()> authorized = [] { return true; };
    std::function<bool()> request = [] { return true; };
};

}  // namespace tolvex
