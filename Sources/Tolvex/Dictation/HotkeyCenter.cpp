/*
 * Gives out one shared centre, built on first use; binding, releasing, pausing and resuming have
 * empty bodies.
 */
#include "Dictation/HotkeyCenter.hpp"

namespace tolvex {

HotkeyCenter& HotkeyCenter::shared() {
    static HotkeyCenter center;
    return center;
}

void HotkeyCenter::bind(const std::string&, const std::optional<std::string>&, std::function<void()>) {}

void HotkeyCenter::releaseAll() {}

void HotkeyCenter::pause() {}

void HotkeyCenter::resume() {}

}  // namespace tolvex
