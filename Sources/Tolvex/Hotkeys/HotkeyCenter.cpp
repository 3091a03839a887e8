#include "Hotkeys/HotkeyCenter.hpp"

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

HotkeyRegistrar HotkeyRegistrar::x11() {
    auto live = std::make_shared<X11Registrar>();
    live->grabs = X11KeyGrabs::open([weak = std::weak_ptr(live)](std::uint32_t handle) {
        MainQueue::shared()->post([weak, handle] {
            if (const auto live = weak.lock()) live->pressed(handle);
        });
    });
    if (!live->grabs) debugLog("hotkeys", [] { return std::string("no X display: global hotkeys need X11"); });

    HotkeyRegistrar registrar;
    registrar.registerHotkey = [live](std::uint32_t keyCode, std::uint32_t modifiers,
                                      std::uint32_t id) -> std::optional<Ref> {
        const auto key = Hotkey{keyCode, modifiers}.x11();
        if (!live->grabs || !key) return std::nullopt;
        const auto handle = live->grabs->grab(static_cast<std::uint8_t>(key->keycode),
                                              static_cast<std::uint16_t>(key->state));
        if (!handle) return std::nullopt;
        live->ids[*handle] = id;
        return *handle;
    };
    registrar.unregisterHotkey = [live](Ref ref) {
        const auto handle = static_cast<std::uint32_t>(ref);
        if (live->grabs && live->ids.erase(handle)) live->grabs->ungrab(handle);
    };
    registrar.listen = [live](std::function<void(std::uint32_t)> handler) { live->handler = std::move(handler); };
    return registrar;
}

HotkeyCenter& HotkeyCenter::shared() {
    static HotkeyCenter* center = new HotkeyCenter(HotkeyRegistrar::x11(), true);  // kept for the process's life
    return *center;
}

HotkeyCenter::HotkeyCenter(HotkeyRegistrar registrar, bool listens)
    : registrar_(std::move(registrar)), listens_(listens) {
    if (listens_) registrar_.listen([this](std::uint32_t id) { handlePress(id); });
}

HotkeyCenter::~HotkeyCenter() {
    if (listens_) registrar_.listen(nullptr);
}

void HotkeyCenter::bind(const std::string& name, const std::optional<std::string>& accelerator,
                        std::function<void()> action) {
    if (paused_) {
        paused_->push_back({name, accelerator, std::move(action)});
        return;
    }
    bindings_.push_back({name, accelerator, action});
    if (!accelerator || accelerator->empty()) return;
    const auto hotkey = Hotkey::parse(*accelerator);
    if (!hotkey) {
        problems_[name] = "invalid";
        return;
    }
    const std::uint32_t id = nextId_++;  // a refused registration still uses up its id
    if (const auto ref = registrar_.registerHotkey(hotkey->keyCode, hotkey->modifiers, id)) {
        refs_.push_back(*ref);
        actions_[id] = std::move(action);
    } else {
        problems_[name] = "taken";
    }
}

void HotkeyCenter::releaseAll() {
    for (const auto ref : refs_) registrar_.unregisterHotkey(ref);
    refs_.clear();
    auto escape = actions_.extract(escapeId);
    actions_.clear();
    if (!escape.empty() && escapeRef_) actions_.insert(std::move(escape));
    problems_.clear();
    bindings_.clear();
}

void HotkeyCenter::unbindAll() {
    if (paused_) paused_->clear();
    releaseAll();
}

void HotkeyCenter::pause() {
    if (paused_) return;
    paused_ = bindings_;
    const auto problems = problems_;
    releaseAll();
    problems_ = problems;
}

void HotkeyCenter::resume() {
    if (!paused_) return;
    const std::vector<Binding> bindings = std::move(*paused_);
    paused_.reset();
    releaseAll();
    for (const auto& binding : bindings) bind(binding.name, binding.accelerator, binding.action);
}

void HotkeyCenter::bindEscape(std::function<void()> action) {
    unbindEscape();
    const auto ref = registrar_.registerHotkey(escapeKeyCode, 0, escapeId);
    if (!ref) return;
    escapeRef_ = ref;
    actions_[escapeId] = std::move(action);
}

void HotkeyCenter::unbindEscape() {
    if (escapeRef_) registrar_.unregisterHotkey(*escapeRef_);
    escapeRef_.reset();
    actions_.erase(escapeId);
}

void HotkeyCenter::handlePress(std::uint32_t id) {
    const auto found = actions_.find(id);
    if (found == actions_.end()) return;
    const auto action = found->second;  // the action may rebind and replace itself
    action();
}

std::vector<std::uint32_t> HotkeyCenter::actionIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, action] : actions_) ids.push_back(id);
    return ids;
}

}  // namespace tolvex
