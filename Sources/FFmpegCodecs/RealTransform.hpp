#pragma once

#include <cstddef>
#include <memory>
#include <span>

extern "C" {
#include <libavutil/tx.h>
}

// FFmpeg's real FFT of one length in single precision, the block it transforms, and the products of spectra that a
// convolution by overlap-save needs. Used from one thread at a time.
namespace tolvex::ffmpeg {

class RealTransform {
public:
    struct MemoryFree {
        void operator()(float* memory) const;
    };
    using Floats = std::unique_ptr<float[], MemoryFree>;

    // A filter's spectrum laid out for multiplying two values at a time: (a, a) and (−b, b) for each a + bi.
    struct Filter {
        Floats real, imaginary;
    };

    // A transform of `length` samples, a power of two.
    explicit RealTransform(std::size_t length);

    // False when FFmpeg could not make the transforms or their memory.
    bool ready() const { return ready_; }
    std::size_t length() const { return length_; }

    // The block: `length()` samples to transform, and where inverse() puts its result.
    float* samples() { return samples_.get(); }

    // A zeroed spectrum: length ÷ 2 + 1 complex values, real and imaginary parts in turn, and one zero value more to
    // make whole pairs.
    Floats spectrum() const;
    // The spectrum of samples() into `spectrum`.
    void forward(float* spectrum);
    // samples() from `spectrum`, scaled to undo the forward transform; overwrites `spectrum`.
    void inverse(float* spectrum);

    // The spectrum of `taps` (at most length() of them), zeros after them.
    Filter filter(std::span<const double> taps);
    // `sum` plus, or (with `add` false) only, the product of `spectrum` and `filter`.
    void multiply(const float* spectrum, const Filter& filter, float* sum, bool add) const;

private:
    struct TransformFree {
        void operator()(AVTXContext* context) const { av_tx_uninit(&context); }
    };

    std::size_t spectrumFloats() const { return length_ + 4; }

    std::size_t length_;
    Floats samples_;
    std::unique_ptr<AVTXContext, TransformFree> forwardContext_, inverseContext_;
    av_tx_fn forward_ = nullptr, inverse_ = nullptr;
    bool ready_ = false;
};

}  // namespace tolvex::ffmpeg
