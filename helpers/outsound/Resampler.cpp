/*
 * Resamples by stepping a fractional read position through each chunk and interpolating between
 * neighbouring samples, after a low-pass when the input rate calls for one. The filter
 * coefficients are computed once, at construction. Since history and position carry over, an
 * object serves a single signal, whose chunks must come in order.
 */
#include "outsound/Resampler.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvex::outsound {

namespace {

// Above this rate the band between 8 kHz and half the input rate would fold back into the output.
constexpr double filterAbove = 16160;
constexpr double cutOff = 7000;

}  // namespace

Resampler::Resampler(double inputRate) : step_(inputRate / outputRate), filtering_(inputRate > filterAbove) {
    if (filtering_) taps_ = lowPassTaps(inputRate);
}

std::array<float, Resampler::tapCount> Resampler::lowPassTaps(double inputRate) {
    constexpr int half = tapCount / 2;
    constexpr double last = tapCount - 1;
    const double fc = cutOff / inputRate;
    std::array<float, tapCount> taps{};
    double sum = 0;
    for (int n = -half; n <= half; ++n) {
        const int k = n + half;
        // At the centre tap the sine formula would divide 0 by 0, so its limit, 2 * fc, stands in.
        const double sinc =
            std::abs(n) < 1e-9 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * n) / (std::numbers::pi * n);
        const double window =
            0.42 - 0.5 * std::cos(2 * std::numbers::pi * k / last) + 0.08 * std::cos(4 * std::numbers::pi * k / last);
        taps[k] = static_cast<float>(sinc * window);
        sum += taps[k];
    }
    for (auto& tap : taps) tap = static_cast<float>(tap / sum);
    return taps;
}

void Resampler::filter(std::span<const float> chunk) {
    const auto length = static_cast<std::ptrdiff_t>(chunk.size());
    const auto kept = static_cast<std::ptrdiff_t>(history_.size());
    filtered_.resize(chunk.size());
    for (std::ptrdiff_t i = 0; i < length; ++i) {
        double sum = 0;
        for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(tapCount); ++k) {
            const std::ptrdiff_t j = i - k;
            // A negative j reaches into earlier chunks: -1 reads history_[93], the newest sample,
            // and -94, the furthest back, reads history_[0].
            sum += taps_[k] * (j >= 0 ? chunk[j] : history_[kept + j]);
        }
        filtered_[i] = static_cast<float>(sum);
    }
    if (length >= kept) {
        std::copy(chunk.end() - kept, chunk.end(), history_.begin());
    } else {
        // A chunk of 10 samples drops the 10 oldest entries and fills the last 10 places, which
        // keeps the order oldest first.
        std::shift_left(history_.begin(), history_.end(), length);
        std::copy(chunk.begin(), chunk.end(), history_.end() - length);
    }
}

void Resampler::process(std::span<const float> chunk, std::vector<float>& output) {
    if (chunk.empty()) return;
    std::span<const float> source = chunk;
    if (filtering_) {
        filter(chunk);
        source = filtered_;
    }
    const double length = static_cast<double>(source.size());
    // The position never falls below 0: it only moves back by a whole chunk once it has passed that chunk.
    while (position_ < length) {
        const auto g = static_cast<std::size_t>(position_);
        const float s0 = source[g];
        const float s1 = g + 1 < source.size() ? source[g + 1] : source.back();
        output.push_back(s0 + (s1 - s0) * static_cast<float>(position_ - static_cast<double>(g)));
        position_ += step_;
    }
    // What is left is the offset into the next chunk. At 48 kHz the step is 3: a chunk of 100
    // gives 34 samples, the position ends at 102, and the next chunk is read from index 2.
    position_ -= length;
}

}  // namespace tolvex::outsound
