// The resampler module's one exported symbol and the resampling behind it: between rates a whole factor apart by
// the module's own filter, otherwise by FFmpeg's converter with the SoX engine; either needs FFmpeg's utilities and
// nothing of its codecs.
#include "App/FFmpegResampler.hpp"

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "FFmpegCodecs/WholeFactorResampler.hpp"
#include "Platform/FFmpegHandles.hpp"

namespace {

bool resampleAudio(std::span<const float> samples, int from, int to, std::vector<float>& output) {
    const double capacity = std::floor(static_cast<double>(to) * static_cast<double>(samples.size()) / from) + 1024;
    if (samples.size() > INT_MAX || capacity > INT_MAX) return false;
    if (tolvex::ffmpeg::WholeFactorResampler::factor(from, to))
        return tolvex::ffmpeg::WholeFactorResampler::resample(samples, from, to, output);

    SwrContext* context = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    const int made =
        swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, to, &mono, AV_SAMPLE_FMT_FLT, from, 0, nullptr);
    if (made < 0) return false;
    std::unique_ptr<SwrContext, tolvex::platform::ResamplerFree> resampler(context);
    // The SoX resampler at the largest precision the converter offers.
    if (av_opt_set_int(resampler.get(), "resampler", SWR_ENGINE_SOXR, 0) < 0 ||
        av_opt_set_double(resampler.get(), "precision", 33, 0) < 0 || swr_init(resampler.get()) < 0)
        return false;

    output.assign(static_cast<std::size_t>(capacity), 0.0f);
    const auto* input = reinterpret_cast<const std::uint8_t*>(samples.data());
    int produced = 0;
    for (bool flushing = false;; flushing = true) {
        auto* out = reinterpret_cast<std::uint8_t*>(output.data() + produced);
        const int count = swr_convert(resampler.get(), &out, static_cast<int>(output.size()) - produced,
                                      flushing ? nullptr : &input, flushing ? 0 : static_cast<int>(samples.size()));
        if (count < 0) return false;
        produced += count;
        if (flushing && count == 0) break;
    }
    output.resize(static_cast<std::size_t>(produced));
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const tolvex::FFmpegResampler* tolvexFFmpegResampler() {
    static const tolvex::FFmpegResampler resampler{.resample = resampleAudio};
    return &resampler;
}
