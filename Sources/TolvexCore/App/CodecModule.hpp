#pragma once

#include <filesystem>
#include <string_view>

// FFmpeg's parts live in modules of their own in lib/tolvex of the prefix that holds the running program or helper,
// loaded on first use: linked into a program, FFmpeg and the libraries it needs would be mapped at every start.
namespace tolvex {

// Where the running program's prefix keeps the module `file`: beside a program in bin/ or a helper in
// libexec/tolvex/. None when the running program's folder cannot be told.
std::filesystem::path codecModuleInPrefix(std::string_view file);

// The function `symbol` of the module at `file`, which stays loaded; none when it cannot be loaded or lacks it (the
// reason goes to the debug log).
void* codecModuleFunction(const std::filesystem::path& file, const char* symbol);

}  // namespace tolvex
