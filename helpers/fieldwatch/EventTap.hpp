#pragma once

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KeyDecision.hpp"
#include "RunLoop.hpp"
#include "SharedState.hpp"
#include "TypingPause.hpp"
#include "Typist.hpp"

typedef struct _XDisplay Display;
union _XEvent;

// Watches the user's keys and clicks while the inline assistant needs them, through XInput2 raw events on
// the root window. A key press from the XTEST keyboard is fieldwatch's own typing when fieldwatch sent that
// keycode a moment ago (InjectedKeys); other programs that type through XTest are the user's. Keys it may have
// to swallow are taken with synchronous passive grabs, replayed to the application when they are not for
// the assistant: Tab (no modifiers, Lock and NumLock aside) while a ghost text is shown, Escape (any
// modifiers) while a ghost text or card is shown. After an accepting Tab the user's keyboards are grabbed
// for the hold window and their keys held back, to be replayed through XTest. Main thread only.
namespace tolvex::fieldwatch {

class EventTap {
public:
    struct Hooks {
        std::function<bool()> targetInFront;  // the application of the last inspection is in front
        std::function<bool()> trusted;        // for the tap_failed line
    };

    EventTap(SharedState& state, RunLoop& loop, SpareKeycodes& spares, TypingPause& pause, Hooks hooks);
    ~EventTap();
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    // Turns the watching on or off and sets the grabs to match the state (syncEventTap).
    void sync();

    // Asks for sync() on the main thread; safe from any thread.
    void requestUpdate();

    // Makes `change` to the state and sync() on the main thread, waiting until it is done; from other threads only.
    void update(const std::function<void()>& change = {});

    // Ends holding on the main thread, which replays the held keys before any later key; safe from any thread.
    void releaseHold();

private:
    // The requests between which a grab held: the serial of an event tells whether the server had the grab
    // when it made the event, however late the event is read.
    struct GrabSpan {
        unsigned long from = 0;
        unsigned long until = 0;
        bool holds() const { return until == std::numeric_limits<unsigned long>::max(); }
        bool covers(unsigned long serial) const { return from <= serial && serial < until; }
    };

    // A key press that a passive grab froze on a master keyboard, waiting for our word.
    struct FrozenKey {
        int device = 0;
        unsigned long time = 0;
    };

    bool turnOn(std::string& failure);
    void turnOff();
    // The master keyboards, and the XTEST keyboard that our typing goes through.
    void findDevices();
    void loadModifierMap();
    void selectRawEvents(bool on);
    void updateGrabs();
    // Grabs (or lets go of) the key on every master keyboard; true when some grab holds.
    bool grabKey(unsigned keycode, const std::vector<unsigned>& modifiers, bool on);
    // grabKey(), noting in `span` from which request on the grab holds, or up to which it held.
    void changeKeyGrab(GrabSpan& span, unsigned keycode, const std::vector<unsigned>& modifiers, bool on);
    void grabKeyboards(bool on);
    // Ends the grab of the user's keyboards without a key overtaking another (grabKeyboards(false)).
    void letKeyboardsGo();
    bool grabKeyboard(int device, int mode);
    // Whether a key event of the device, made at the request `serial`, came through a grab of holding.
    bool heldForUs(int device, unsigned long serial) const;
    // Keyboards came or went: our devices and the key grabs follow.
    void onHierarchyChanged();

    void readEvents();
    void handle(_XEvent& event);
    void onRawKey(unsigned keycode, int device, int source, bool press, unsigned long serial);
    void onRawButton(unsigned button);
    bool isOwnPress(int source, unsigned keycode);
    void onGrabbedKey(int device, int source, unsigned keycode, unsigned modifierMask, bool press, unsigned long time,
                      unsigned long serial);
    // Lets the frozen key go on: taken (XIAsyncDevice) or replayed to the application (XIReplayDevice).
    void releaseFrozenKey(int mode);
    void onHeldKeyboardKey(unsigned keycode, bool press);
    // Passes a key of a held keyboard on through our typing, noting which are down there.
    void passKey(unsigned keycode, bool press);

    // Steps 6 to 9 for a key-down of the user; true when the key is to be swallowed. `canSwallow` is
    // false for keys only observed (they reach the application anyway).
    bool keyDown(unsigned keycode, unsigned modifierMask, bool canSwallow);
    void click();
    void startHoldingKeys();
    // Replays the held keys and ends holding (releaseHeldKeys).
    void releaseHeldKeys();
    void reportKeystroke();
    void noteTyping();

    // The modifier variants of the Tab grab: none, with Lock, NumLock or both.
    std::vector<unsigned> tabModifiers() const;
    unsigned trackedModifierMask() const;
    bool isModifierKey(unsigned keycode) const;

    SharedState& state_;
    RunLoop& loop_;
    SpareKeycodes& spares_;
    TypingPause& pause_;
    Hooks hooks_;

    Display* display_ = nullptr;
    int opcode_ = 0;
    int xtestKeyboard_ = -1;   // the XTEST keyboard our typing comes from, with other programs' XTest typing
    int typingKeyboard_ = -1;  // its master
    unsigned tabKeycode_ = 0;
    unsigned escapeKeycode_ = 0;
    unsigned numLockMask_ = 0;
    std::array<std::vector<unsigned>, 8> modifierKeys_;  // keycodes of each modifier bit
    std::array<bool, 256> down_{};                       // keys down, from the raw events
    std::set<unsigned> swallowed_;                       // keys whose press was swallowed or held
    std::set<unsigned> passedDown_;                      // keys whose press was passed on and not yet their release

    std::vector<int> masterKeyboards_;  // the keyboards the key grabs are on
    bool tabWanted_ = false;
    GrabSpan tabGrab_;
    bool escapeWanted_ = false;
    GrabSpan escapeGrab_;
    std::optional<FrozenKey> frozenKey_;
    std::vector<int> grabbedKeyboards_;  // the user's keyboards, while holding and the last time
    GrabSpan keyboardsGrab_;

    bool failReported_ = false;
    std::optional<RunLoop::TimerId> retryTimer_;
    std::unique_ptr<Typist> typist_;
};

}  // namespace tolvex::fieldwatch
