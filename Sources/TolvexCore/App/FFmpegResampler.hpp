#pragma once

#include <filesystem>
#include <span>
#include <vector>

// Resampling alone, in a module of its own over FFmpeg's utilities (tolvex-resampler.so beside tolvex-ffmpeg.so, see
// App/CodecModule.hpp): every mark on synthesized speech resamples it, and the resampler maps a fifth of the
// libraries the codecs do, a few milliseconds to load against fifty.
namespace tolvex {

struct FFmpegResampler {
    // The samples converted from one whole-hertz rate to another; false when the conversion fails.
    bool (*resample)(std::span<const float> samples, int from, int to, std::vector<float>& output);

    // The module of the running executable's prefix, loaded once by the first call; none when it cannot be loaded.
    static const FFmpegResampler* shared();
    // The module at `file`, or none. Each call loads it anew if it is not loaded yet; it stays loaded.
    static const FFmpegResampler* load(const std::filesystem::path& file);
};

}  // namespace tolvex

// The one symbol the module exports: its table of functions.
extern "C" const tolvex::FFmpegResampler* tolvexFFmpegResampler();
