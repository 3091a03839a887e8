#include "FFmpegCodecs/WholeFactorResampler.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>

#include "FFmpegCodecs/RealTransform.hpp"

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

// The filter split into its phases, each a filter at the lower rate, so that every transform runs at the lower
// rate and nothing is computed that is dropped: going down, the k phases of the input each meet their phase of the
// filter and the products are summed; going up, the input meets each phase of the filter and gives every k-th
// output. Convolved block by block (overlap-save), the block four times the phases' length.
class PolyphaseFilter {
public:
    PolyphaseFilter(int factor, bool up) : factor_(static_cast<std::size_t>(factor)) {
        const auto taps = lowPass(factor, up ? factor : 1);
        centre_ = static_cast<std::ptrdiff_t>(taps.size() / 2);
        const std::size_t perPhase = (taps.size() + factor_ - 1) / factor_;
        // Going up, output phase p is the input, `lead_` − shift(p) samples ahead, through filter phase (p + c) mod k:
        // the phases are delayed to share one transform of the input.
        for (std::size_t p = 0; p < factor_; ++p) lead_ = std::max(lead_, shift(p));
        length_ = up ? perPhase + static_cast<std::size_t>(lead_ - shift(0)) : perPhase;
        transform_ = std::make_unique<RealTransform>(std::max<std::size_t>(1024, std::bit_ceil(4 * length_)));
        spectrum_ = transform_->spectrum();
        sum_ = transform_->spectrum();
        if (!transform_->ready() || !spectrum_ || !sum_) return;
        for (std::size_t phase = 0; phase < factor_; ++phase) {
            std::vector<double> phaseTaps(length_, 0.0);
            const std::size_t tap =
                up ? static_cast<std::size_t>(phase + static_cast<std::size_t>(centre_)) % factor_ : phase;
            const std::size_t delay = up ? static_cast<std::size_t>(lead_ - shift(phase)) : 0;
            for (std::size_t q = 0; factor_ * q + tap < taps.size(); ++q)
                phaseTaps[q + delay] = taps[factor_ * q + tap];
            phases_.push_back(transform_->filter(phaseTaps));
            if (!phases_.back().real) return;
        }
        ready_ = true;
    }

    bool ready() const { return ready_; }

    void down(std::span<const float> input, std::vector<float>& output) {
        const auto k = static_cast<std::ptrdiff_t>(factor_);
        output.assign((2 * input.size() + factor_) / (2 * factor_), 0.0F);
        for (std::size_t first = 0; first < output.size(); first += step()) {
            // Phase r of the input, s[t] = x[k·t + c − r], from length_ − 1 values before the block's first.
            for (std::size_t r = 0; r < factor_; ++r) {
                const std::ptrdiff_t base =
                    k * (static_cast<std::ptrdiff_t>(first) - static_cast<std::ptrdiff_t>(length_) + 1) + centre_ -
                    static_cast<std::ptrdiff_t>(r);
                gather(input, base, k);
                transform_->forward(spectrum_.get());
                transform_->multiply(spectrum_.get(), phases_[r], sum_.get(), r > 0);
            }
            transform_->inverse(sum_.get());
            const float* filtered = transform_->samples() + length_ - 1;
            const std::size_t count = std::min(step(), output.size() - first);
            std::copy(filtered, filtered + count, output.begin() + static_cast<std::ptrdiff_t>(first));
        }
    }

    void up(std::span<const float> input, std::vector<float>& output) {
        output.assign(input.size() * factor_, 0.0F);
        for (std::size_t first = 0; first < input.size(); first += step()) {
            gather(input, static_cast<std::ptrdiff_t>(first) - static_cast<std::ptrdiff_t>(length_) + 1 + lead_, 1);
            transform_->forward(spectrum_.get());
            const std::size_t count = std::min(step(), input.size() - first);
            for (std::size_t p = 0; p < factor_; ++p) {
                transform_->multiply(spectrum_.get(), phases_[p], sum_.get(), false);
                transform_->inverse(sum_.get());
                const float* filtered = transform_->samples() + length_ - 1;
                for (std::size_t i = 0; i < count; ++i) output[factor_ * (first + i) + p] = filtered[i];
            }
        }
    }

private:
    // Going up, how many input samples ahead of output j·k + p its filter phase starts: ⌊(p + c) ÷ k⌋.
    std::ptrdiff_t shift(std::size_t p) const {
        return (static_cast<std::ptrdiff_t>(p) + centre_) / static_cast<std::ptrdiff_t>(factor_);
    }
    // How many outputs of each block are whole.
    std::size_t step() const { return transform_->length() - length_ + 1; }

    // The block filled with input[base + stride·t] for t below its length, zero outside the input.
    void gather(std::span<const float> input, std::ptrdiff_t base, std::ptrdiff_t stride) {
        const auto size = static_cast<std::ptrdiff_t>(transform_->length());
        const auto n = static_cast<std::ptrdiff_t>(input.size());
        float* block = transform_->samples();
        // The places whose input index lies within the input: from the first at or after 0 to the last before n.
        const std::ptrdiff_t from = std::min(size, base >= 0 ? 0 : (-base + stride - 1) / stride);
        const std::ptrdiff_t to = base >= n ? from : std::clamp((n - 1 - base) / stride + 1, from, size);
        std::fill(block, block + from, 0.0F);
        for (std::ptrdiff_t t = from; t < to; ++t) block[t] = input[static_cast<std::size_t>(base + stride * t)];
        std::fill(block + to, block + size, 0.0F);
    }

    std::size_t factor_;
    std::ptrdiff_t centre_ = 0, lead_ = 0;
    std::size_t length_ = 0;  // taps of each phase
    std::unique_ptr<RealTransform> transform_;
    RealTransform::Floats spectrum_, sum_;
    std::vector<RealTransform::Filter> phases_;
    bool ready_ = false;
};

// The filter of one factor and direction, designed and transformed once by each thread that resamples rather than at
// every call.
PolyphaseFilter* filterFor(int factor, bool up) {
    thread_local std::array<std::unique_ptr<PolyphaseFilter>, 2 * (WholeFactorResampler::maxFactor + 1)> made;
    auto& filter = made[static_cast<std::size_t>(2 * factor + (up ? 1 : 0))];
    if (!filter || !filter->ready()) filter = std::make_unique<PolyphaseFilter>(factor, up);
    return filter->ready() ? filter.get() : nullptr;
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
    auto* filter = k ? filterFor(*k, to > from) : nullptr;
    if (!filter) return false;
    if (to > from)
        filter->up(samples, output);
    else
        filter->down(samples, output);
    return true;
}

}  // namespace tolvex::ffmpeg
