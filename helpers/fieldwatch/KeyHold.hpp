#pragma once

#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <vector>

// The keys typed right after an accepting Tab, held back until the accepted text has been typed.
// Shared by the event watcher (main thread) and TYPE (input thread); every member takes the lock, and
// nothing is posted or written while it is held. Times are seconds on a steady clock.
namespace tolvex::fieldwatch {

inline constexpr double holdWindow = 0.4;      // keys this soon after the Tab are held
inline constexpr double typeAwaitedFor = 5.0;  // the TYPE is expected this long after the Tab

// A held key-down: its keycode and the modifier mask that was in effect.
struct HeldKey {
    unsigned keycode = 0;
    unsigned modifiers = 0;
    bool operator==(const HeldKey&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const HeldKey& heldKey);

class KeyHold {
public:
    enum class Offer {
        held,          // the key was taken
        windowPassed,  // holding, but the window has passed: release the held keys, then go on
        notHolding,
    };

    // An accepting Tab: begin holding and await a TYPE. Answers the hold's generation.
    std::uint32_t start(double now);

    Offer offer(HeldKey key, double now);

    // A click: a TYPE that was awaited is cancelled and the held keys are dropped.
    void click();

    // Ends holding; answers the held keys in arrival order and forgets them.
    std::vector<HeldKey> release();

    // release() when holding is still on and `generation` is still the current hold.
    std::optional<std::vector<HeldKey>> releaseIfCurrent(std::uint32_t generation);

    // For a TYPE: whether a click cancelled it; the TYPE is no longer awaited either way.
    bool takeCancelled();

    // Whether the watcher is needed for the hold: holding, or a TYPE awaited for less than 5 s.
    bool needsWatcher(double now) const;

    bool holding() const;

private:
    mutable std::mutex mutex_;
    bool holding_ = false;
    bool typeAwaited_ = false;
    bool typeCancelled_ = false;
    double holdingSince_ = 0;
    std::vector<HeldKey> held_;
    std::uint32_t generation_ = 0;
};

std::ostream& operator<<(std::ostream& out, KeyHold::Offer offer);

}  // namespace tolvex::fieldwatch
