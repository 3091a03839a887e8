#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KeyHold.hpp"
#include "SpareKeycodes.hpp"

typedef struct _XDisplay Display;

// Types through XTest, as keystrokes of the keyboard whose events the watcher knows as its own. A character
// that no key of the current layout makes (at its first or shifted level) is typed through a spare keycode
// lent for the moment (SpareKeycodes). Owns its own X connection; one thread uses it.
namespace tolvex::fieldwatch {

class Typist {
public:
    explicit Typist(SpareKeycodes& spares);
    ~Typist();
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    bool available() const { return display_ != nullptr; }

    // Types an already filtered text in chunks, pausing after each.
    void type(const std::u16string& text);

    // Backspaces, pausing after each.
    void backspaces(int count);

    // Replays held keys in order, each as a key-down and a key-up with the modifiers it was typed with.
    void replay(const std::vector<HeldKey>& keys);

    // Passes one key event on that the watcher took while holding.
    void pass(unsigned keycode, bool press);

private:
    struct Stroke {
        unsigned keycode = 0;
        bool shifted = false;
    };

    // Reads the mapping changes that came meanwhile, so the lookups see the current layout.
    void refreshMapping();
    std::optional<Stroke> layoutStroke(std::uint32_t keysym);
    void tap(const Stroke& stroke);
    // The first keycode of each modifier bit that is not in effect now and that `mask` asks for.
    std::vector<unsigned> missingModifierKeys(unsigned mask);

    SpareKeycodes& spares_;
    Display* display_ = nullptr;
};

}  // namespace tolvex::fieldwatch
