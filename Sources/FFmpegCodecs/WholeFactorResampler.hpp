#pragma once

#include <optional>
#include <span>
#include <vector>

// Resampling between two rates of which one is a whole multiple of the other (48 and 16 kHz, the speech and the
// watermark generator): one linear-phase low-pass filter at the higher rate, convolved block by block through
// FFmpeg's real FFT in single precision. The filter is flat to 93 % of the lower rate's half and 150 dB down from
// that half on, below what float samples resolve: the response of the SoX engine at its highest precision, at a
// fraction of its cost, which that engine pays in double precision and in the converter's buffering.
namespace tolvex::ffmpeg {

class WholeFactorResampler {
public:
    static constexpr int maxFactor = 6;

    // The factor between the two rates, when it is whole and within 2 ... maxFactor.
    static std::optional<int> factor(int from, int to);

    // `samples` converted from `from` to `to`, which must have a factor(): count × factor samples going up,
    // count ÷ factor rounded half up going down (what the SoX engine gives), in time with the input, the signal
    // taken as silent before and after. False when FFmpeg cannot make a transform.
    static bool resample(std::span<const float> samples, int from, int to, std::vector<float>& output);
};

}  // namespace tolvex::ffmpeg
