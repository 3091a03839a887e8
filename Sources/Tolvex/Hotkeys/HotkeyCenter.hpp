#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Hotkeys/HotkeyRegistrar.hpp"

namespace tolvex {

// The app's global hotkeys by name. Bindings that fail keep a problem word for the settings: "invalid" when the
// accelerator does not parse, "taken" when the system refused it. One slot is reserved for Escape.
// Main thread only.
class HotkeyCenter {
public:
    struct Binding {
        std::string name;
        std::optional<std::string> accelerator;
        std::function<void()> action;
    };

    static constexpr std::uint32_t firstId = 1;
    static constexpr std::uint32_t escapeId = 999999;
    static constexpr std::uint32_t escapeKeyCode = 53;  // Escape's stored code (Apple virtual key code)

    // The app's center: on the X display, listening.
    static HotkeyCenter& shared();
    // With `listens` false no press is delivered.
    explicit HotkeyCenter(HotkeyRegistrar registrar = {}, bool listens = false);
    virtual ~HotkeyCenter();
    HotkeyCenter(const HotkeyCenter&) = delete;
    HotkeyCenter& operator=(const HotkeyCenter&) = delete;

    // Binds `action` to the accelerator under `name`; an empty or missing accelerator binds nothing. While
    // paused the binding waits for resume().
    virtual void bind(const std::string& name, const std::optional<std::string>& accelerator,
                      std::function<void()> action);
    // Releases every named hotkey before binding them again from scratch; Escape and a pause stay.
    virtual void unbindAll();
    // The release shared by unbindAll(), pause() and resume().
    virtual void releaseAll();
    // Releases the named hotkeys while a hotkey field records, keeping their bindings and problems; resume()
    // binds them again.
    virtual void pause();
    virtual void resume();

    // Grabs Escape for `action` in place of an earlier Escape binding; nothing is bound when refused.
    void bindEscape(std::function<void()> action);
    void unbindEscape();

    // The press handler: runs the action of the hotkey with this id, if any.
    void handlePress(std::uint32_t id);

    // Name → "invalid" or "taken", for the bindings that failed.
    const std::map<std::string, std::string>& problems() const { return problems_; }
    // Whether another program holds the named hotkey: the desktop refused it, so its presses go there.
    bool held(const std::string& name) const;
    bool isPaused() const { return paused_.has_value(); }
    // The bindings that resume() will bind; empty when not paused.
    std::vector<Binding> pausedBindings() const { return paused_.value_or(std::vector<Binding>{}); }

    // The state, for tests and diagnostics.
    const std::vector<HotkeyRegistrar::Ref>& refs() const { return refs_; }
    std::vector<std::uint32_t> actionIds() const;
    std::uint32_t nextId() const { return nextId_; }
    std::optional<HotkeyRegistrar::Ref> escapeRef() const { return escapeRef_; }
    const std::vector<Binding>& bindings() const { return bindings_; }

protected:
    std::map<std::string, std::string> problems_;

private:
    HotkeyRegistrar registrar_;
    bool listens_ = false;
    std::vector<HotkeyRegistrar::Ref> refs_;
    std::map<std::uint32_t, std::function<void()>> actions_;
    std::uint32_t nextId_ = firstId;
    std::optional<std::vector<Binding>> paused_;
    std::vector<Binding> bindings_;
    std::optional<HotkeyRegistrar::Ref> escapeRef_;
};

}  // namespace tolvex
