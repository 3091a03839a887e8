#pragma once

#include <deque>
#include <map>
#include <mutex>

// The key presses fieldwatch sent through XTest and has not yet seen come back. Other programs type through
// the same XTEST keyboard (on-screen keyboards, software KVMs, xdotool), so a key from that keyboard is
// fieldwatch's own only when fieldwatch pressed that keycode a moment ago and its release has not come back
// yet. Safe from any thread.
namespace tolvex::fieldwatch {

// How long a sent press waits to come back; the server passes it on at once, so an older one was lost.
inline constexpr double injectedKeyLifetime = 2.0;

class InjectedKeys {
public:
    // A press of `keycode` was sent at `now` (seconds).
    void pressed(unsigned keycode, double now);

    // Whether a press of `keycode` from the XTEST keyboard, seen at `now`, is one fieldwatch sent.
    bool isOwnPress(unsigned keycode, double now);

    // A release of `keycode` from the XTEST keyboard came back: the oldest press sent for it is done.
    void released(unsigned keycode, double now);

private:
    void forgetLost(unsigned keycode, double now);

    std::mutex mutex_;
    std::map<unsigned, std::deque<double>> presses_;  // keycode → when each press not yet released was sent
};

}  // namespace tolvex::fieldwatch
