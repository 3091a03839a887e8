#include "App/FFmpegCodecs.hpp"

#include <dlfcn.h>

#include <string>

#include "App/DebugLog.hpp"
#include "Platform/ProcessInfo.hpp"

namespace tolvex {

const FFmpegCodecs* FFmpegCodecs::load(const std::filesystem::path& file) {
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto* table = module ? ::dlsym(module, "tolvexFFmpegCodecs") : nullptr;
    if (!table) {
        const char* reason = ::dlerror();
        debugLog(
            "FFmpegCodecs", [&] { return "cannot load " + file.string() + ": " + (reason ? reason : "?"); }, true);
        return nullptr;
    }
    return reinterpret_cast<decltype(&tolvexFFmpegCodecs)>(table)();
}

const FFmpegCodecs* FFmpegCodecs::shared() {
    static const FFmpegCodecs* const codecs = [] {
        const auto executables = platform::ProcessInfo::executableFolder();
        return executables ? load(*executables / ".." / "lib" / "tolvex" / "tolvex-ffmpeg.so") : nullptr;
    }();
    return codecs;
}

}  // namespace tolvex
