#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

typedef struct _XDisplay Display;

// Keycodes without symbols in the current keyboard mapping, lent out to characters that no key of the
// layout makes. An application translates such a key with the mapping it fetches when it handles the
// mapping change, which may be a while after the key was typed, so a spare keeps its character until it
// has not been used for a few seconds (or every spare is in use and it is the one used longest ago), and
// then gets its empty mapping back. Safe from any thread; owns its own X connection.
namespace tolvex::fieldwatch {

inline constexpr double spareIdleSeconds = 2.0;

class SpareKeycodes {
public:
    SpareKeycodes() = default;
    ~SpareKeycodes();
    SpareKeycodes(const SpareKeycodes&) = delete;
    SpareKeycodes& operator=(const SpareKeycodes&) = delete;

    // A keycode that makes `keysym` now; 0 when there is no spare (or no display).
    unsigned keycodeFor(std::uint32_t keysym, double now);

    // Whether the keycode is a spare lent out now.
    bool lends(unsigned keycode);

    // Empties the spares unused since `now` - spareIdleSeconds.
    void restoreIdle(double now);

    // Empties every spare in use.
    void restoreAll();

private:
    struct Loan {
        std::uint32_t keysym = 0;
        double lastUse = 0;
    };

    bool open();
    void setMapping(unsigned keycode, std::uint32_t keysym);

    std::mutex mutex_;
    Display* display_ = nullptr;
    std::vector<unsigned> spares_;
    std::map<unsigned, Loan> loans_;  // keycode → what it makes now
};

}  // namespace tolvex::fieldwatch
