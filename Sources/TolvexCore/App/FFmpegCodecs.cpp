#include "App/FFmpegCodecs.hpp"

#include "App/CodecModule.hpp"

namespace tolvex {

const FFmpegCodecs* FFmpegCodecs::load(const std::filesystem::path& file) {
    void* table = codecModuleFunction(file, "tolvexFFmpegCodecs");
    return table ? reinterpret_cast<decltype(&tolvexFFmpegCodecs)>(table)() : nullptr;
}

const FFmpegCodecs* FFmpegCodecs::shared() {
    static const FFmpegCodecs* const codecs = load(codecModuleInPrefix("tolvex-ffmpeg.so"));
    return codecs;
}

}  // namespace tolvex
