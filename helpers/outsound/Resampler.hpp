#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace tolvex::outsound {

// Turns mono samples at the capture rate into 16 kHz samples, chunk by chunk: a windowed-sinc low-pass
// (when the input rate is high enough to alias) followed by linear interpolation. The filter history and the
// interpolation position carry over from one chunk to the next, so chunk edges leave no seams.
class Resampler {
public:
    static constexpr double outputRate = 16000;
    static constexpr std::size_t tapCount = 95;

    explicit Resampler(double inputRate);

    // Input samples per output sample.
    double step() const { return step_; }
    bool filtering() const { return filtering_; }

    // A 95-tap Blackman-windowed sinc low-pass with its cut-off at 7 kHz, scaled to unity gain at 0 Hz.
    static std::array<float, tapCount> lowPassTaps(double inputRate);

    // Appends the output samples that `chunk` (not empty) completes to `output`.
    void process(std::span<const float> chunk, std::vector<float>& output);

private:
    void filter(std::span<const float> chunk);

    double step_;
    bool filtering_;
    std::array<float, tapCount> taps_{};
    std::array<float, tapCount - 1> history_{};  // the input samples before the current chunk, oldest first
    std::vector<float> filtered_;
    double position_ = 0;  // of the next output sample, in input samples from the current chunk's start
};

}  // namespace tolvex::outsound
