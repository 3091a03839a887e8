#include "App/HelperBinaries.hpp"

#include "Platform/ExecutableFile.hpp"
#include "Platform/ProcessInfo.hpp"

namespace tolvex::HelperBinaries {

std::optional<std::filesystem::path> directory;

namespace {

std::optional<std::filesystem::path> helperFolder() {
    if (directory) return directory;
    auto executables = platform::ProcessInfo::executableFolder();
    if (!executables) return std::nullopt;
    return (*executables / ".." / "libexec" / "tolvex").lexically_normal();
}

}  // namespace

std::optional<std::filesystem::path> path(std::string_view name) {
    auto folder = helperFolder();
    if (!folder) return std::nullopt;
    auto candidate = *folder / name;
    if (!platform::isExecutableFile(candidate)) return std::nullopt;
    return candidate;
}

}  // namespace tolvex::HelperBinaries
