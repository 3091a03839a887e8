#include "Hotkeys/X11HotkeyRegistrar.hpp"

#include <map>
#include <memory>
#include <utility>

#include "App/DebugLog.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Desktop/Hotkey.hpp"
#include "Platform/X11KeyGrabs.hpp"

namespace tolvex {

namespace {

// The registrar's side of the X display. The grabs' thread only posts; everything else is on the main thread.
struct X11Registrar {
    std::unique_ptr<X11KeyGrabs> grabs;
    std::map<std::uint32_t, std::uint32_t> ids;  // grab handle → hotkey id
    std::function<void(std::uint32_t)> handler;

    void pressed(std::uint32_t handle) {
        const auto found = ids.find(handle);
        if (found != ids.end() && handler) handler(found->second);
    }
};

}  // namespace

HotkeyRegistrar x11HotkeyRegistrar() {
    auto live = std::make_shared<X11Registrar>();
    live->grabs = X11KeyGrabs::open([weak = std::weak_ptr(live)](std::uint32_t handle) {
        MainQueue::shared()->post([weak, handle] {
            if (const auto live = weak.lock()) live->pressed(handle);
        });
    });
    if (!live->grabs) debugLog("hotkeys", [] { return std::string("no X display: global hotkeys need X11"); });

    HotkeyRegistrar registrar;
    registrar.registerHotkey = [live](std::uint32_t keyCode, std::uint32_t modifiers,
                                      std::uint32_t id) -> std::optional<HotkeyRegistrar::Ref> {
        const auto key = Hotkey{keyCode, modifiers}.x11();
        if (!live->grabs || !key) return std::nullopt;
        const auto handle =
            live->grabs->grab(static_cast<std::uint8_t>(key->keycode), static_cast<std::uint16_t>(key->state));
        if (!handle) return std::nullopt;
        live->ids[*handle] = id;
        return *handle;
    };
    registrar.unregisterHotkey = [live](HotkeyRegistrar::Ref ref) {
        const auto handle = static_cast<std::uint32_t>(ref);
        if (live->grabs && live->ids.erase(handle)) live->grabs->ungrab(handle);
    };
    registrar.reachesDesktop = [live] { return live->grabs != nullptr; };
    registrar.listen = [live](std::function<void(std::uint32_t)> handler) { live->handler = std::move(handler); };
    return registrar;
}

}  // namespace tolvex
