#include "FFmpegCodecs/WholeFactorResampler.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace tolvex::ffmpeg {
namespace {

constexpr double attenuation = 150;  // dB, in the stop band
constexpr double passband = 0.93;    // where the pass band ends, as a share of the lower rate's half

// The modified Bessel function of the first kind and order zero, by its power series.
double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 500 && term > sum * 1e-17; ++k) {
        const double half = x / (2 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

// A Kaiser-windowed sinc at the higher rate of `factor`: an odd count of taps, symmetric about the middle one, with
// a gain of `gain` in the pass band.
std::vector<double> lowPass(int factor, double gain) {
    const double half = 0.5 / factor;  // the lower rate's half, in cycles per sample of the higher rate
    const double width = (1 - passband) * half;
    const double cutoff = half - width / 2;
    // Kaiser's estimates of the window's length and shape for the attenuation over the transition's width.
    const auto count = static_cast<std::size_t>(std::ceil((attenuation - 7.95) / (14.36 * width))) | 1;
    const double beta = 0.1102 * (attenuation - 8.7);
    const double middle = static_cast<double>(count / 2);
    const double scale = gain / besselI0(beta);
    std::vector<double> taps(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) - middle;
        const double sinc = t == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
        const double r = t / middle;
        taps[i] = sinc * besselI0(beta * std::sqrt(std::max(0.0, 1 - r * r))) * scale;
    }
    return taps;
}

struct TransformFree {
    void operator()(AVTXContext* context) const { av_tx_uninit(&context); }
};
struct MemoryFree {
    void operator()(float* memory) const { av_free(memory); }
};
using Floats = std::unique_ptr<float[], MemoryFree>;

// `count` zeroed floats in memory aligned as FFmpeg's transforms want it.
Floats floats(std::size_t count) { return Floats(static_cast<float*>(av_mallocz(count * sizeof(float)))); }

// Convolution with a fixed filter by overlap-save: each block of `length` samples is transformed, multiplied by the
// filter's spectrum and transformed back, of which the last length − taps + 1 values are whole.
class BlockConvolver {
public:
    explicit BlockConvolver(const std::vector<double>& taps)
        : taps_(taps.size()),
          length_(std::max<std::size_t>(1024, std::bit_ceil(4 * taps.size()))),
          block_(floats(length_ + 2)),
          spectrum_(floats(spectrumFloats())),
          filterReal_(floats(spectrumFloats())),
          filterImaginary_(floats(spectrumFloats())) {
        const float one = 1, inverseScale = 1.0F / static_cast<float>(length_);
        AVTXContext *forward = nullptr, *inverse = nullptr;
        const int len = static_cast<int>(length_);
        if (av_tx_init(&forward, &forward_, AV_TX_FLOAT_RDFT, 0, len, &one, 0) < 0) return;
        forwardContext_.reset(forward);
        if (av_tx_init(&inverse, &inverse_, AV_TX_FLOAT_RDFT, 1, len, &inverseScale, 0) < 0) return;
        inverseContext_.reset(inverse);
        if (!block_ || !spectrum_ || !filterReal_ || !filterImaginary_) return;
        std::copy(taps.begin(), taps.end(), block_.get());
        transform();
        // Each complex value's parts laid out for multiplying two values at a time: (a, a) and (−b, b) for a + bi.
        for (std::size_t i = 0; i < length_ + 2; i += 2) {
            filterReal_[i] = filterReal_[i + 1] = spectrum_[i];
            filterImaginary_[i] = -spectrum_[i + 1];
            filterImaginary_[i + 1] = spectrum_[i + 1];
        }
        ready_ = true;
    }

    bool ready() const { return ready_; }
    std::size_t taps() const { return taps_; }
    // How many values of each block come out whole.
    std::size_t step() const { return length_ - taps_ + 1; }
    std::size_t length() const { return length_; }

    // The block to fill: `length()` samples of the input from taps() ÷ 2 before the first value wanted on, whose
    // centre that value is.
    float* block() { return block_.get(); }
    // The filtered block: value i of the result is the wanted value i, for i below step(). Overwrites the block.
    const float* filter() {
        transform();
        using Pair = float __attribute__((vector_size(16)));  // two complex values
        auto* spectrum = reinterpret_cast<Pair*>(spectrum_.get());
        const auto* real = reinterpret_cast<const Pair*>(filterReal_.get());
        const auto* imaginary = reinterpret_cast<const Pair*>(filterImaginary_.get());
        for (std::size_t i = 0; i < spectrumFloats() / 4; ++i) {
            const Pair value = spectrum[i];
            spectrum[i] = value * real[i] + __builtin_shufflevector(value, value, 1, 0, 3, 2) * imaginary[i];
        }
        inverse_(inverseContext_.get(), block_.get(), spectrum_.get(), 2 * sizeof(float));
        return block_.get() + taps_ - 1;
    }

private:
    // A spectrum's floats: length ÷ 2 + 1 complex values and one more, zero, to make whole pairs.
    std::size_t spectrumFloats() const { return length_ + 4; }

    // The block's spectrum. The transform leaves the imaginary parts of the first and last value, always zero for
    // real input, unwritten.
    void transform() {
        forward_(forwardContext_.get(), spectrum_.get(), block_.get(), sizeof(float));
        spectrum_[1] = 0;
        spectrum_[length_ + 1] = 0;
    }

    std::size_t taps_, length_;
    Floats block_, spectrum_, filterReal_, filterImaginary_;
    std::unique_ptr<AVTXContext, TransformFree> forwardContext_, inverseContext_;
    av_tx_fn forward_ = nullptr, inverse_ = nullptr;
    bool ready_ = false;
};

// The convolver of one factor and direction, made once by each thread that resamples: the filter's design and its
// transforms cost about a fifth of converting four seconds of speech.
BlockConvolver* convolverFor(int factor, bool up) {
    thread_local std::array<std::unique_ptr<BlockConvolver>, 2 * (WholeFactorResampler::maxFactor + 1)> made;
    auto& convolver = made[static_cast<std::size_t>(2 * factor + (up ? 1 : 0))];
    if (!convolver || !convolver->ready())
        convolver = std::make_unique<BlockConvolver>(lowPass(factor, up ? factor : 1));
    return convolver->ready() ? convolver.get() : nullptr;
}

// Rate down: the input filtered at its own rate, every factor-th value kept.
bool down(std::span<const float> input, int factor, std::vector<float>& output) {
    auto* made = convolverFor(factor, false);
    if (!made) return false;
    BlockConvolver& convolver = *made;
    const auto k = static_cast<std::size_t>(factor);
    const auto n = static_cast<std::ptrdiff_t>(input.size());
    const auto centre = static_cast<std::ptrdiff_t>(convolver.taps() / 2);
    const auto length = static_cast<std::ptrdiff_t>(convolver.length());
    output.assign((2 * input.size() + k) / (2 * k), 0.0F);
    const std::size_t step = convolver.step() / k * k;  // blocks start on kept values
    for (std::size_t at = 0; at / k < output.size(); at += step) {
        // The block holds the input from `centre` samples before `at`, zero outside the signal.
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(at) - centre;
        float* block = convolver.block();
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(first, 0), to = std::min(first + length, n);
        std::fill(block, block + length, 0.0F);
        if (from < to) std::copy(input.begin() + from, input.begin() + to, block + (from - first));
        const float* filtered = convolver.filter();
        for (std::size_t i = 0; i < step && (at + i) / k < output.size(); i += k) output[(at + i) / k] = filtered[i];
    }
    return true;
}

// Rate up: the input spread over the higher rate with zeros between and filtered there, the lost gain restored.
bool up(std::span<const float> input, int factor, std::vector<float>& output) {
    auto* made = convolverFor(factor, true);
    if (!made) return false;
    BlockConvolver& convolver = *made;
    const auto k = static_cast<std::ptrdiff_t>(factor);
    const auto n = static_cast<std::ptrdiff_t>(input.size());
    const auto centre = static_cast<std::ptrdiff_t>(convolver.taps() / 2);
    const auto length = static_cast<std::ptrdiff_t>(convolver.length());
    output.assign(input.size() * static_cast<std::size_t>(factor), 0.0F);
    const std::size_t step = convolver.step();
    for (std::size_t at = 0; at < output.size(); at += step) {
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(at) - centre;  // on the higher rate's grid
        float* block = convolver.block();
        std::fill(block, block + length, 0.0F);
        // The input samples that land in the block: those at whole multiples of the factor.
        std::ptrdiff_t sample = first <= 0 ? 0 : (first + k - 1) / k;
        for (std::ptrdiff_t t = sample * k - first; t < length && sample < n; t += k, ++sample)
            block[t] = input[sample];
        const float* filtered = convolver.filter();
        const std::size_t count = std::min(step, output.size() - at);
        std::copy(filtered, filtered + count, output.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return true;
}

}  // namespace

std::optional<int> WholeFactorResampler::factor(int from, int to) {
    if (from <= 0 || to <= 0) return std::nullopt;
    const int high = std::max(from, to), low = std::min(from, to);
    if (high % low != 0 || high / low < 2 || high / low > maxFactor) return std::nullopt;
    return high / low;
}

bool WholeFactorResampler::resample(std::span<const float> samples, int from, int to, std::vector<float>& output) {
    const auto k = factor(from, to);
    if (!k) return false;
    return to > from ? up(samples, *k, output) : down(samples, *k, output);
}

}  // namespace tolvex::ffmpeg
