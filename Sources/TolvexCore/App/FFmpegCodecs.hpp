#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <vector>

// FFmpeg's AAC encoder and its decoders, built as a module of their own (tolvex-ffmpeg.so, see App/CodecModule.hpp)
// that is loaded on first use. Linked into the program, FFmpeg and the eighty libraries it needs would be mapped at
// every start and cost an app at rest about 13 MB, although only recordings and read audio files use them.
namespace tolvex {

struct FFmpegCodecs {
    // One AAC file being written, as AacFileWriter describes it. Destroying it finishes the file when finish()
    // was not called, ignoring failures.
    class AacEncoder {
    public:
        virtual ~AacEncoder() = default;
        virtual void append(std::span<const float> samples) = 0;
        virtual void finish() = 0;
    };

    bool (*aacSupports)(int sampleRate);
    // Throws std::system_error as AacFileWriter's constructor does.
    std::unique_ptr<AacEncoder> (*openAac)(const std::filesystem::path& path, int sampleRate, int bitRate);
    // The first channel of any audio file FFmpeg decodes and its sample rate; false when it cannot.
    bool (*decode)(const std::filesystem::path& path, std::vector<float>& samples, double& rate);

    // The module of the running executable's prefix, loaded once by the first call; none when it cannot be loaded
    // (the reason goes to the debug log).
    static const FFmpegCodecs* shared();
    // The module at `file`, or none. Each call loads it anew if it is not loaded yet; it stays loaded.
    static const FFmpegCodecs* load(const std::filesystem::path& file);
};

}  // namespace tolvex

// The one symbol the module exports: its table of functions.
extern "C" const tolvex::FFmpegCodecs* tolvexFFmpegCodecs();
