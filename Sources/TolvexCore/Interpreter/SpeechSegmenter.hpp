#pragma once

#include <cstddef>
#include <iosfwd>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace tolvex {

// How a live stream is cut into phrases. The default values are the default set.
struct SegmenterOptions {
    double pauseMs = 600;         // silence that closes a phrase
    double maxSeconds = 6;        // longest phrase before a cut at its quietest frame
    double minSpeechMs = 250;     // least speech a phrase closed by a pause must hold to be delivered
    double maxNoiseFloor = 0.05;  // ceiling of the learnt noise floor, linear RMS

    bool operator==(const SegmenterOptions&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const SegmenterOptions& segmenterOptions);

// Cuts a 16 kHz mono stream into phrases at the speaker's pauses, by frame energy against a noise floor learnt
// from the stream itself. A phrase starts with up to 300 ms of the quiet before it and keeps up to 210 ms of the
// silence after it; a phrase that grows too long is cut at its quietest recent frame.
class SpeechSegmenter {
public:
    static constexpr std::size_t frame = 480;  // 30 ms

    explicit SpeechSegmenter(SegmenterOptions options = {});

    // A fresh segmenter with `options` that keeps only the learnt noise floor and its history.
    SpeechSegmenter keepingNoise(SegmenterOptions options) const;

    // Takes any number of samples; answers the phrases closed while consuming them, in order.
    std::vector<std::vector<float>> push(std::span<const float> samples);

    // The open phrase so far, or nothing while no speech frame was counted.
    std::optional<std::vector<float>> current() const;

    // Ends the open phrase, dropping the pre-roll and the carry too; answers it when it holds `minSamples` or more.
    std::optional<std::vector<float>> closeCurrent(std::size_t minSamples);

    // Milliseconds of stream since the last speech frame; infinity before the first.
    double msSinceSpeech() const { return clockMs_ - lastSpeechMs_; }

    // Adds `level` to `history` (the last 100 kept) and answers its 10th percentile within 0.0005 and `maxFloor`,
    // or nothing while fewer than 10 levels are held.
    static std::optional<double> noiseFloor(std::vector<double>& history, double level, double maxFloor);

    const SegmenterOptions& options() const { return options_; }
    const std::vector<float>& carry() const { return carry_; }
    const std::vector<float>& preroll() const { return preroll_; }  // whole quiet frames, oldest first
    double noise() const { return noise_; }
    const std::vector<double>& recentLevels() const { return recentLevels_; }

private:
    std::optional<std::vector<float>> onFrame(std::span<const float> samples);
    std::optional<std::vector<float>> closeAtPause();
    std::vector<float> cutAtQuietestFrame();
    void openPhrase();

    SegmenterOptions options_;
    std::vector<float> carry_;    // fewer than `frame` samples
    std::vector<float> preroll_;  // up to 10 frames, while no phrase is open
    std::vector<float> frames_;   // the open phrase's frames, joined
    std::vector<double> levels_;  // one per frame of the open phrase
    int speechFrames_ = 0;
    int silentFrames_ = 0;
    double noise_ = 0.004;
    std::vector<double> recentLevels_;  // the last 100 frames' levels, oldest first
    double clockMs_ = 0;
    double lastSpeechMs_ = -std::numeric_limits<double>::infinity();
};

}  // namespace tolvex
