#pragma once

#include "Hotkeys/HotkeyRegistrar.hpp"

namespace tolvex {

// Key grabs on the X display of $DISPLAY, pressed ids posted to the main queue. Without a display every
// registration is refused, and one debug-log line says why.
HotkeyRegistrar x11HotkeyRegistrar();

}  // namespace tolvex
