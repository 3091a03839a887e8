#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"

namespace tolvex {

class DictationService;

// A scripted dictation for the demo recordings: samples from a file go through the real dictation pipeline at
// the pace of live speech, without the microphone, so the pill shows its bars and preview and the text is
// recognised and inserted as in a live dictation. Main thread; its waits let the app run.
class DemoDictation : public std::enable_shared_from_this<DemoDictation> {
public:
    static constexpr std::size_t chunk = 1600;  // a tenth of a second at 16 kHz
    // Runs `then` on the main thread once the service's clock reaches `due`.
    using WaitUntil = std::function<void(Clock& clock, Clock::Instant due, std::function<void()> then)>;

    // Dictates `samples` (16 kHz mono): pasted into the application of `pasteInto`, else handed to `insert` in
    // place of the service's main-window insertion, which is put back at the end. `done` comes once the text is
    // inserted or dropped (under 0.3 s of sound, say). Chunk t is due at start + (t + 1) × `pace` seconds,
    // counted from the start, so a late wake-up shortens the next wait instead of delaying the rest.
    static void dictate(DictationService& service, std::vector<float> samples, std::optional<std::int32_t> pasteInto,
                        std::function<void(const std::string& text)> insert, std::function<void()> done,
                        double pace = 0.1, WaitUntil wait = liveWait);

    static void liveWait(Clock& clock, Clock::Instant due, std::function<void()> then);

    DemoDictation(DictationService& service, std::vector<float> samples, double pace, WaitUntil wait);

private:
    void feed(std::size_t t);
    void end();

    DictationService& service_;
    std::vector<float> samples_;
    double pace_;
    WaitUntil wait_;
    Clock::Instant start_;
    std::function<void(const std::string& text)> kept_;
    std::function<void()> done_;
};

}  // namespace tolvex
