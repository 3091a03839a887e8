#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvex {

// The app's global hotkeys by name. Stand-in: it registers nothing and notes no problem.
class HotkeyCenter {
public:
    struct Binding {
        std::string name;
        std::optional<std::string> accelerator;
        std::function<void()> action;
    };

    static HotkeyCenter& shared();  // main thread
    virtual ~HotkeyCenter() = default;

    // Binds `action` to the accelerator under `name`; an empty or missing accelerator binds nothing.
    virtual void bind(const std::string& name, const std::optional<std::string>& accelerator,
                      std::function<void()> action);
    virtual void releaseAll();
    virtual void pause();
    virtual void resume();

    // Name → "invalid" or "taken", for the bindings that failed.
    const std::map<std::string, std::string>& problems() const { return problems_; }
    // The bindings kept while paused.
    std::vector<Binding> paused;

protected:
    std::map<std::string, std::string> problems_;
};

}  // namespace tolvex
