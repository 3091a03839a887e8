#pragma once

#include <optional>
#include <span>
#include <vector>

namespace tolvex {

// One second-order filter section in direct form I, coefficients normalised so that a0 is 1.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0;
    float a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0;  // the last and the second-to-last input
    float y1 = 0, y2 = 0;  // the last and the second-to-last output

    // A Butterworth high-pass at `cutoffHz`, from the audio-equaliser cookbook formulas.
    static Biquad highPass(double cutoffHz, double sampleRate);

    float process(float x);
};

// Evens out the loudness of recorded speech: an optional low cut, a gain that moves smoothly towards the one that
// brings the tracked speech level to `target`, and a soft limit on peaks. Consecutive calls are one stream, but the
// level is measured in blocks of 160 samples counted within each call.
class SpeechLeveler {
public:
    static constexpr float target = 0.1f;
    static constexpr float maxGain = 20;
    static constexpr float floor = 0.001f;  // blocks at or below this RMS are silence
    static constexpr double lowCutHz = 200;

    SpeechLeveler(double sampleRate, bool lowCut);

    std::vector<float> process(std::span<const float> samples);

    const std::vector<Biquad>& stages() const { return stages_; }
    std::optional<float> level() const { return level_; }
    float gain() const { return gain_; }

private:
    float desiredGain() const;
    void levelBlock(std::span<float> block);

    std::vector<Biquad> stages_;
    std::optional<float> level_;
    float gain_ = 1;
};

}  // namespace tolvex
