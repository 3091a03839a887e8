#include "App/CodecModule.hpp"

#include <dlfcn.h>

#include <string>

#include "App/DebugLog.hpp"
#include "Platform/ProcessInfo.hpp"

namespace tolvex {

std::filesystem::path codecModuleInPrefix(std::string_view file) {
    const auto executables = platform::ProcessInfo::executableFolder();
    if (!executables) return {};
    const auto inPrefix = [&](const std::filesystem::path& prefix) { return prefix / "lib" / "tolvex" / file; };
    const auto module = inPrefix(*executables / "..");
    return std::filesystem::exists(module) ? module : inPrefix(*executables / ".." / "..");
}

void* codecModuleFunction(const std::filesystem::path& file, const char* symbol) {
    void* module = file.empty() ? nullptr : ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* function = module ? ::dlsym(module, symbol) : nullptr;
    if (!function) {
        const char* reason = file.empty() ? "the program's folder is unknown" : ::dlerror();
        debugLog(
            "FFmpegCodecs", [&] { return "cannot load " + file.string() + ": " + (reason ? reason : "?"); }, true);
    }
    return function;
}

}  // namespace tolvex
