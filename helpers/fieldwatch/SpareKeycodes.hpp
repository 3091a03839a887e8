#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

typedef struct _XDisplay Display;

// Keycodes without symbols in the current keyboard mapping, lent out to characters that no key of the
// layout makes. An application translates such a key with the mapping it fetches when it handles the
// mapping change, which may be a while after the key was typed, so a spare is remapped only once the
// application has received every key typed with it (the typist confirms that), and keeps its character
// until it has not been used for a few seconds, then gets its empty mapping back. Safe from any thread;
// owns its own X connection.
namespace tolvex::fieldwatch {

inline constexpr double spareIdleSeconds = 2.0;

class SpareKeycodes {
public:
    SpareKeycodes() = default;
    ~SpareKeycodes();
    SpareKeycodes(const SpareKeycodes&) = delete;
    SpareKeycodes& operator=(const SpareKeycodes&) = delete;

    // A keycode whose levels make `keysyms` now; 0 when every spare waits for its keys to be received (see
    // confirmReceived), or there is none (or no display).
    unsigned keycodeFor(const std::vector<std::uint32_t>& keysyms, double now);

    // Whether a spare exists at all.
    bool any();

    // The application has received every key typed so far: their spares may be remapped.
    void confirmReceived();

    // Whether the keycode is a spare lent out now.
    bool lends(unsigned keycode);

    // Empties the spares unused since `now` - spareIdleSeconds whose keys have been received.
    void restoreIdle(double now);

    // Empties every spare in use.
    void restoreAll();

private:
    struct Loan {
        std::vector<std::uint32_t> keysyms;
        double lastUse = 0;
        bool received = true;  // every key typed with it has reached the application
    };

    bool open();
    // The loaned spare whose character is typed least recently and has been received.
    std::map<unsigned, Loan>::iterator reusableLoan();
    void setMapping(unsigned keycode, const std::vector<std::uint32_t>& keysyms);

    std::mutex mutex_;
    Display* display_ = nullptr;
    std::vector<unsigned> spares_;
    std::map<unsigned, Loan> loans_;  // keycode → what it makes now
};

}  // namespace tolvex::fieldwatch
