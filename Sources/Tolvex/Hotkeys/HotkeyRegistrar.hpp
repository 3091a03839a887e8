#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace tolvex {

// How the hotkey center reaches the system: registering and releasing one combination, and installing the
// handler that hears presses. One back end per desktop technology, chosen once at start; replaceable so that the
// bookkeeping runs without a display.
struct HotkeyRegistrar {
    using Ref = std::uint64_t;

    // Key code and modifier mask as Hotkey holds them, and the center's id; nothing when refused.
    std::function<std::optional<Ref>(std::uint32_t keyCode, std::uint32_t modifiers, std::uint32_t id)> registerHotkey =
        [](std::uint32_t, std::uint32_t, std::uint32_t) { return std::nullopt; };
    std::function<void(Ref ref)> unregisterHotkey = [](Ref) {};
    // Whether registrations reach the desktop at all; when not, a refusal says nothing of other programs.
    std::function<bool()> reachesDesktop = [] { return true; };
    // Installs the handler that gets the id of each pressed hotkey on the main thread (none removes it).
    std::function<void(std::function<void(std::uint32_t id)> handler)> listen = [](auto) {};
};

}  // namespace tolvex
