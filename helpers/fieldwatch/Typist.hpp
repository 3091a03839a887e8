#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InjectedKeys.hpp"
#include "KeyHold.hpp"
#include "KeyboardLayout.hpp"
#include "SpareKeycodes.hpp"

typedef struct _XDisplay Display;

// Types through XTest, as keystrokes of the keyboard whose events the watcher knows as its own, in the
// keyboard's active group and lock state as they are. A character that no key makes there (with or without
// Shift) is typed through a spare keycode lent for the moment (SpareKeycodes); before a spare is remapped,
// the application with the focus confirms that it has handled the keys typed so far. Owns its own X
// connection; one thread uses it.
namespace tolvex::fieldwatch {

class Typist {
public:
    // Every press it sends is noted in `injected`, so that the watcher knows it as its own.
    Typist(SpareKeycodes& spares, InjectedKeys& injected);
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
    // Reads the events that came meanwhile (mapping changes, answers to pings); true when the answer to the
    // ping with this token was among them.
    bool drainEvents(long pingToken = 0);
    // Lends spares at once for the characters from `from` on that no key of the layout makes, as many as there
    // are; answers where the first character without one stands (the end when every one has one).
    std::size_t lendSpares(const std::vector<char32_t>& characters, std::size_t from);
    void typeCharacter(char32_t character);
    std::optional<Stroke> spareStroke(char32_t character);
    // Waits until the application with the focus has handled every event sent to it so far: it answers a
    // _NET_WM_PING only after them. An application that does not answer within a second is not waited for.
    void awaitReceived();
    void tap(const Stroke& stroke);
    void key(unsigned keycode, bool press);
    // The first keycode of each modifier bit that is not in effect now and that `mask` asks for.
    std::vector<unsigned> missingModifierKeys(unsigned mask);

    SpareKeycodes& spares_;
    InjectedKeys& injected_;
    Display* display_ = nullptr;
    std::unique_ptr<KeyboardLayout> layout_;
    bool sparesUsed_ = false;  // since the application last confirmed what it received
    long pings_ = 0;
};

}  // namespace tolvex::fieldwatch
