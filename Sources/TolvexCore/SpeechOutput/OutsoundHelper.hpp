#pragma once

#include <span>

namespace tolvex {

// A running sound helper as the interpreter and its speech queue use it: speech to play, the ducking of other
// programs' sound, and its end. Every call returns at once and may come from any thread.
class OutsoundHelper {
public:
    virtual ~OutsoundHelper() = default;

    virtual bool isRunning() const = 0;
    // 48 kHz mono speech, queued behind what is still playing; nothing for no samples.
    virtual void play(std::span<const float> samples) = 0;
    // Drops the speech still queued.
    virtual void stopSpeaking() = 0;
    // Lowers the other programs' sound to `volume` (0...1) while speech plays, or stops lowering it.
    virtual void duck(bool enabled, double volume) = 0;
    // Ends the helper.
    virtual void stop() = 0;
};

}  // namespace tolvex
