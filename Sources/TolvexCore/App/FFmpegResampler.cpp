#include "App/FFmpegResampler.hpp"

#include "App/CodecModule.hpp"

namespace tolvex {

const FFmpegResampler* FFmpegResampler::load(const std::filesystem::path& file) {
    void* table = codecModuleFunction(file, "tolvexFFmpegResampler");
    return table ? reinterpret_cast<decltype(&tolvexFFmpegResampler)>(table)() : nullptr;
}

const FFmpegResampler* FFmpegResampler::shared() {
    static const FFmpegResampler* const resampler = load(codecModuleInPrefix("tolvex-resampler.so"));
    return resampler;
}

}  // namespace tolvex
