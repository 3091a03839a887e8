#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Hotkeys/HotkeyRegistrar.hpp"

namespace tolvex::test {

// A registrar that writes each call into a log and refuses the key codes it is told to (or everything).
struct FakeRegistrar {
    std::vector<std::string> log;
    std::set<std::uint32_t> refused;
    bool refuseAll = false;
    HotkeyRegistrar::Ref nextRef = 100;
    std::function<void(std::uint32_t id)> handler;  // what a listening center installed

    HotkeyRegistrar make() {
        HotkeyRegistrar registrar;
        registrar.registerHotkey = [this](std::uint32_t keyCode, std::uint32_t modifiers,
                                          std::uint32_t id) -> std::optional<HotkeyRegistrar::Ref> {
            log.push_back("register " + std::to_string(keyCode) + "/" + std::to_string(modifiers) + " #" +
                          std::to_string(id));
            if (refuseAll || refused.contains(keyCode)) return std::nullopt;
            return nextRef++;
        };
        registrar.unregisterHotkey = [this](HotkeyRegistrar::Ref ref) {
            log.push_back("unregister " + std::to_string(ref));
        };
        registrar.listen = [this](std::function<void(std::uint32_t)> installed) {
            log.push_back("listen");
            handler = std::move(installed);
        };
        return registrar;
    }
};

}  // namespace tolvex::test
