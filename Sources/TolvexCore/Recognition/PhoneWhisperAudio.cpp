/*
 * Computes the encoder context for a clip, surrounds short clips with silence and cuts long ones
 * into index ranges; only padded() touches the samples themselves.
 */
#include "Recognition/PhoneWhisperAudio.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "Text/FieldPrinter.hpp"

namespace tolvex::PhoneWhisperAudio {

std::int32_t dynamicAudioCtx(std::int64_t samples, std::int64_t minCtx, std::int64_t pad) {
    const auto frames =
        static_cast<std::int64_t>(std::ceil(static_cast<double>(std::max<std::int64_t>(samples, 0)) / sampleRate * 50));
    // Adding 63 before the division rounds up: 80000 samples are 250 frames, and with a pad of 32
    // the result is 345 / 64 = 5 blocks, so 320.
    const std::int64_t rounded = (frames + pad + 63) / 64 * 64;
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::max(rounded, minCtx), 1500));
}

std::vector<float> padded(const std::vector<float>& samples, std::int64_t limit) {
    if (static_cast<std::int64_t>(samples.size()) + 2 * padSamples > limit) return samples;
    std::vector<float> result(samples.size() + 2 * padSamples, 0.0f);
    std::copy(samples.begin(), samples.end(), result.begin() + padSamples);
    return result;
}

std::vector<Range> windows(std::int64_t count, std::int64_t maxSamples) {
    if (count < 1) return {};
    if (maxSamples < 1 || maxSamples >= count) return {{0, count}};
    const std::int64_t pieces = (count + maxSamples - 1) / maxSamples;
    // Spreads the samples evenly instead of leaving a short tail: 400000 samples with at most
    // 152000 need 3 pieces of 133334, the last one 133332.
    const std::int64_t length = (count + pieces - 1) / pieces;
    std::vector<Range> result;
    for (std::int64_t start = 0; start < count; start += length)
        result.push_back({start, std::min(start + length, count)});
    return result;
}

std::ostream& operator<<(std::ostream& out, const Range& range) {
    return FieldPrinter(out)("start", range.start)("end", range.end).done();
}

}  // namespace tolvex::PhoneWhisperAudio
