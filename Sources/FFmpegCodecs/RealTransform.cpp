/*
 * Wraps a forward and an inverse real FFT that share one sample block, plus the spectrum products
 * for convolution. A filter is transformed once through filter(); after that each block goes
 * through forward(), one or more multiply() calls and inverse().
 */
#include "FFmpegCodecs/RealTransform.hpp"

#include <algorithm>

extern "C" {
#include <libavutil/mem.h>
}

namespace tolvex::ffmpeg {
namespace {

// `count` zeroed floats in memory aligned as FFmpeg's transforms want it.
RealTransform::Floats floats(std::size_t count) {
    return RealTransform::Floats(static_cast<float*>(av_mallocz(count * sizeof(float))));
}

}  // namespace

void RealTransform::MemoryFree::operator()(float* memory) const { av_free(memory); }

RealTransform::RealTransform(std::size_t length) : length_(length), samples_(floats(length + 2)) {
    // A forward and an inverse pass together multiply by the length, so for 1024 samples the
    // inverse scales by 1/1024.
    const float one = 1, inverseScale = 1.0F / static_cast<float>(length_);
    AVTXContext *forward = nullptr, *inverse = nullptr;
    const int len = static_cast<int>(length_);
    if (av_tx_init(&forward, &forward_, AV_TX_FLOAT_RDFT, 0, len, &one, 0) < 0) return;
    forwardContext_.reset(forward);
    if (av_tx_init(&inverse, &inverse_, AV_TX_FLOAT_RDFT, 1, len, &inverseScale, 0) < 0) return;
    inverseContext_.reset(inverse);
    ready_ = samples_ != nullptr;
}

RealTransform::Floats RealTransform::spectrum() const { return floats(spectrumFloats()); }

void RealTransform::forward(float* spectrum) {
    forward_(forwardContext_.get(), spectrum, samples_.get(), sizeof(float));
    // The transform leaves the imaginary parts of the first and last value, zero for real input, unwritten.
    spectrum[1] = 0;
    spectrum[length_ + 1] = 0;
}

void RealTransform::inverse(float* spectrum) {
    inverse_(inverseContext_.get(), samples_.get(), spectrum, 2 * sizeof(float));
}

// Needs ready() to be true and overwrites the shared block, so samples waiting there are lost. An
// allocation failure gives a filter with null pointers, which the caller has to check.
RealTransform::Filter RealTransform::filter(std::span<const double> taps) {
    std::fill(samples(), samples() + length_, 0.0F);
    std::copy(taps.begin(), taps.begin() + static_cast<std::ptrdiff_t>(std::min(taps.size(), length_)), samples());
    const auto values = spectrum();
    Filter filter{spectrum(), spectrum()};
    if (!values || !filter.real || !filter.imaginary) return {};
    forward(values.get());
    for (std::size_t i = 0; i < length_ + 2; i += 2) {
        filter.real[i] = filter.real[i + 1] = values[i];
        filter.imaginary[i] = -values[i + 1];
        filter.imaginary[i + 1] = values[i + 1];
    }
    return filter;
}

void RealTransform::multiply(const float* spectrum, const Filter& filter, float* sum, bool add) const {
    using Pair = float __attribute__((vector_size(16)));  // two complex values
    const auto* values = reinterpret_cast<const Pair*>(spectrum);
    const auto* real = reinterpret_cast<const Pair*>(filter.real.get());
    const auto* imaginary = reinterpret_cast<const Pair*>(filter.imaginary.get());
    auto* out = reinterpret_cast<Pair*>(sum);
    // For length 1024 this is 1028 / 4 = 257 steps, the spare zero value included.
    for (std::size_t i = 0; i < spectrumFloats() / 4; ++i) {
        const Pair value = values[i];
        // With 1+2i and the filter value 3+4i: (1, 2)·(3, 3) + (2, 1)·(-4, 4) = (-5, 10), which is
        // -5+10i.
        const Pair product = value * real[i] + __builtin_shufflevector(value, value, 1, 0, 3, 2) * imaginary[i];
        out[i] = add ? out[i] + product : product;
    }
}

}  // namespace tolvex::ffmpeg
