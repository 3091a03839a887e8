#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace tolvex {

// Takes the app's own played voice out of the microphone: the playback side hands over every block it plays (the
// reference) with the time its first sample plays, the capture side every captured chunk; the canceller finds the
// delay at which the reference comes back by normalised cross-correlation and subtracts it at its least-squares
// gain. Audio is 16 kHz mono; times are seconds on one clock both sides share. Each call holds the lock throughout.
class OwnVoiceCanceller {
public:
    static constexpr double sampleRate = 16000;
    static constexpr double maxDelaySeconds = 1;
    static constexpr double trackSeconds = 0.025;
    static constexpr double minimumCorrelation = 0.5;
    static constexpr double keepSeconds = 30;
    static constexpr std::int64_t shiftSamples = 6;  // a move of the delay followed at once

    struct Result {
        std::vector<float> samples;  // cleaned when `cleaned`, else as captured
        bool voiceInChunk = false;   // reference overlapped the chunk and the correlation was tried
        bool cleaned = false;
        std::optional<double> reductionDb;
        std::optional<double> delaySeconds;

        bool operator==(const Result&) const = default;
    };

    void reset();

    // Remembers a block of played voice; forgets what ended more than `keepSeconds` before it.
    void reference(std::span<const float> samples, double startingAt);

    // A captured chunk whose last sample was captured at `endingAt`.
    Result processEndingAt(std::span<const float> chunk, double endingAt);

    // A captured chunk read from the device at `readAt`; its capture time is estimated from the samples counted so
    // far and the least delayed read of the last 8 s.
    Result processReadAt(std::span<const float> chunk, double readAt);

    // The delay last confirmed, in samples. A move of more than `shiftSamples` is confirmed only by two chunks in a
    // row: a chunk that straddles a jump of the sound's path matches best at a stray lag, which must not move it.
    std::optional<std::int64_t> delaySamples() const;

private:
    struct Segment {
        double start;  // when its first sample plays
        std::vector<float> samples;
    };
    struct ReadEstimate {
        double at;    // when the chunk was read
        double base;  // when the capture stream began, as that read tells
    };
    struct Match {
        std::int64_t lag = 0;
        double correlation = 0;
    };

    Result processLocked(std::span<const float> chunk, double endingAt);
    // Takes a lag that correlated well as the delay: at once near the known delay, else once two chunks agree.
    void confirm(std::int64_t lag);
    // The reference as it played during the `count` samples ending at `endingAt`; nothing when none overlaps.
    std::optional<std::vector<float>> referenceWindow(std::size_t count, double endingAt) const;

    mutable std::mutex lock_;
    std::vector<Segment> segments_;
    std::optional<std::int64_t> delaySamples_;
    std::optional<std::int64_t> movedTo_;  // where the last chunk moved the delay, not yet confirmed
    std::int64_t received_ = 0;
    double lastWideSearch_ = -std::numeric_limits<double>::infinity();
    std::vector<ReadEstimate> bases_;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const OwnVoiceCanceller::Result& result);

}  // namespace tolvex
