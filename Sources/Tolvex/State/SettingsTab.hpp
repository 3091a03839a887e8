#pragma once

namespace tolvex {

// The tabs of the separate settings window, in the sidebar's order.
enum class SettingsTab { provider, assistant, voice, interpreter, styles, appearance, hotkeys, permissions, licenses };

}  // namespace tolvex
