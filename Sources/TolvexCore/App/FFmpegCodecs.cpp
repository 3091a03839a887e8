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
    static const FFmpegCodecs* const codecs = []() -> const FFmpegCodecs* {
        const auto executables = platform::ProcessInfo::executableFolder();
        if (!executables) return nullptr;
        // Programs lie in bin/ of the prefix, helpers one level deeper, in libexec/tolvex/.
        const auto inPrefix = [](const std::filesystem::path& prefix) {
            return prefix / "lib" / "tolvex" / "tolvex-ffmpeg.so";
        };
        const auto module = inPrefix(*executables / "..");
        return load(std::filesystem::exists(module) ? module : inPrefix(*executables / ".." / ".."));
    }();
    return codecs;
}

}  // namespace tolvex
