/*
 * Filters a copy of the samples, then moves each block's gain towards the target level and limits
 * the peaks. Filter history, level and gain carry over between calls, so one object serves one
 * stream, fed in order.
 */
#include "Interpreter/SpeechLeveler.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvex {

namespace {

constexpr std::size_t blockLength = 160;  // 10 ms at 16 kHz, whatever the rate
constexpr float minGain = 0.5f;
constexpr float levelSmoothing = 0.02f;
constexpr float gainRamp = 0.2f;
constexpr double knee = 0.6;
constexpr double kneeRange = 0.1;

// Worked out in double: in float the knee and range add up to just over 0.7 where tanh reaches 1.
float softLimit(float y) {
    // Up to 0.6 nothing changes; above it the excess is squeezed towards 0.7, so 0.7 becomes about
    // 0.676.
    const double magnitude = std::abs(y);
    if (magnitude <= knee) return y;
    return float(std::copysign(knee + kneeRange * std::tanh((magnitude - knee) / kneeRange), y));
}

}  // namespace

Biquad Biquad::highPass(double cutoffHz, double sampleRate) {
    const double w0 = 2 * std::numbers::pi * cutoffHz / sampleRate;
    const double c = std::cos(w0);
    const double alpha = std::sin(w0) / std::numbers::sqrt2;
    const double a0 = 1 + alpha;
    Biquad section;
    // The three b coefficients add up to zero, which removes a constant offset.
    section.b0 = float((1 + c) / 2 / a0);
    section.b1 = float(-(1 + c) / a0);
    section.b2 = section.b0;
    section.a1 = float(-2 * c / a0);
    section.a2 = float((1 - alpha) / a0);
    return section;
}

float Biquad::process(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value must be shifted before the newer one overwrites it.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

SpeechLeveler::SpeechLeveler(double sampleRate, bool lowCut) {
    if (lowCut) stages_.assign(2, Biquad::highPass(lowCutHz, sampleRate));
}

std::vector<float> SpeechLeveler::process(std::span<const float> samples) {
    std::vector<float> out(samples.begin(), samples.end());
    for (float& sample : out) {
        for (Biquad& stage : stages_) sample = stage.process(sample);
    }
    for (std::size_t start = 0; start < out.size(); start += blockLength) {
        levelBlock(std::span(out).subspan(start, std::min(blockLength, out.size() - start)));
    }
    return out;
}

float SpeechLeveler::desiredGain() const {
    if (!level_) return 1;
    // The level stays above `floor`, so the division is sound. A level of 0.05 asks for gain 2;
    // 0.4 asks for 0.25 and gets 0.5.
    return std::clamp(target / *level_, minGain, maxGain);
}

void SpeechLeveler::levelBlock(std::span<float> block) {
    float sum = 0;
    for (const float x : block) sum += x * x;
    const float rms = std::sqrt(sum / float(block.size()));
    // A block much quieter than the speech (a pause, a breath) leaves the level alone.
    if (rms > floor) {
        // The first block above the floor sets the level outright; later ones move it by 2%. At
        // level 0.09, a block of 0.19 gives 0.092 and one of 0.02 is ignored.
        if (!level_) {
            level_ = rms;
        } else if (rms > *level_ / 3) {
            *level_ += levelSmoothing * (rms - *level_);
        }
    }
    // A block covers a fifth of the way, spread over its samples to avoid a jump: from gain 1
    // towards 2, it ends at 1.2.
    const float step = (desiredGain() - gain_) / float(block.size()) * gainRamp;
    for (float& x : block) {
        gain_ += step;
        x = softLimit(x * gain_);
    }
}

}  // namespace tolvex
