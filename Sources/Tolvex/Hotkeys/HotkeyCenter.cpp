/*
 * Ties named accelerators to actions through a registrar that grabs the keys. bind() registers a
 * key under a new id and stores the action under it; the registrar reports a press by id, and
 * handlePress() looks the action up. While paused_ holds a list, bind() only adds to it, and
 * resume() replays it. Escape has a fixed id and its own reference, so releaseAll() and pause()
 * leave it working.
 */
#include "Hotkeys/HotkeyCenter.hpp"

#include <utility>

#include "Desktop/Hotkey.hpp"
#include "Hotkeys/X11HotkeyRegistrar.hpp"

namespace tolvex {

HotkeyCenter& HotkeyCenter::shared() {
    static HotkeyCenter* center = new HotkeyCenter(x11HotkeyRegistrar(), true);  // kept for the process's life
    return *center;
}

HotkeyCenter::HotkeyCenter(HotkeyRegistrar registrar, bool listens)
    : registrar_(std::move(registrar)), listens_(listens) {
    if (listens_) registrar_.listen([this](std::uint32_t id) { handlePress(id); });
}

HotkeyCenter::~HotkeyCenter() {
    // The listener captures `this`, so it is taken back before the object goes.
    if (listens_) registrar_.listen(nullptr);
}

void HotkeyCenter::bind(const std::string& name, const std::optional<std::string>& accelerator,
                        std::function<void()> action) {
    if (paused_) {
        paused_->push_back({name, accelerator, std::move(action)});
        return;
    }
    // Recorded before any check, so a key that is invalid or taken now is tried again by resume().
    // The action is copied, as it is moved into actions_ below.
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
    // Lifts the Escape action out while the map is cleared; it goes back only if its key is still
    // grabbed.
    auto escape = actions_.extract(escapeId);
    actions_.clear();
    if (!escape.empty() && escapeRef_) actions_.insert(std::move(escape));
    problems_.clear();
    bindings_.clear();
}

void HotkeyCenter::unbindAll() {
    // Empties the saved list but stays paused, so later bind() calls are still held back.
    if (paused_) paused_->clear();
    releaseAll();
}

void HotkeyCenter::pause() {
    // A second pause would overwrite the saved list with the now empty bindings_.
    if (paused_) return;
    paused_ = bindings_;
    // Kept across releaseAll(), so problems can still be asked for during the pause.
    const auto problems = problems_;
    releaseAll();
    problems_ = problems;
}

void HotkeyCenter::resume() {
    if (!paused_) return;
    const std::vector<Binding> bindings = std::move(*paused_);
    // Must come before the loop: with paused_ still set, bind() would only save the bindings
    // again.
    paused_.reset();
    releaseAll();
    for (const auto& binding : bindings) bind(binding.name, binding.accelerator, binding.action);
}

void HotkeyCenter::bindEscape(std::function<void()> action) {
    // A held grab only takes the new action: giving the key up and grabbing it again waits on the key thread, which
    // may be in its check of a released key for a repeat.
    if (escapeRef_) {
        actions_[escapeId] = std::move(action);
        return;
    }
    const auto ref = registrar_.registerHotkey(escapeKeyCode, 0, escapeId);
    // A refused grab stores nothing, so the next call tries again.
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
    // Each bind() takes a new id, so a late press of a released key finds nothing here, not a
    // newer action.
    if (found == actions_.end()) return;
    const auto action = found->second;  // the action may rebind and replace itself
    action();
}

bool HotkeyCenter::held(const std::string& name) const {
    const auto found = problems_.find(name);
    return found != problems_.end() && found->second == "taken" && registrar_.reachesDesktop();
}

std::vector<std::uint32_t> HotkeyCenter::actionIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, action] : actions_) ids.push_back(id);
    return ids;
}

}  // namespace tolvex
