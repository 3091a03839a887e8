/*
 * Lays out an install tree that links to the build's program, data and helpers, with one helper
 * replaced by a forwarder, and copies tiny models into a data folder under other names.
 */
#include "support/InstalledApp.hpp"

#include <system_error>

#include "Platform/ProcessInfo.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

std::filesystem::path InstalledApp::built() {
    return platform::ProcessInfo::executableFolder().value_or(".") / "tolvex";
}

InstalledApp::InstalledApp(const std::filesystem::path& folder, int recognitionPort) {
    const auto root = folder / "install";
    const auto helpers = root / "libexec" / "tolvex";
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(helpers);
    program_ = root / "bin" / "tolvex";
    std::error_code linked;
    // A hard link has a path of its own, where a symbolic one would resolve to the build folder.
    // It cannot cross file systems, so a failure here falls back to a copy, which throws if the
    // program is already there: a folder takes one install.
    std::filesystem::create_hard_link(built(), program_, linked);
    if (linked) std::filesystem::copy_file(built(), program_);
    std::filesystem::create_directory_symlink(built().parent_path() / ".." / "share", root / "share");
    std::filesystem::create_directory_symlink(built().parent_path() / ".." / "lib", root / "lib");
    const auto buildsHelpers = built().parent_path() / ".." / "libexec" / "tolvex";
    // Helpers are linked one by one into a real folder, so whisper-server can be written there
    // without touching the build's own.
    for (const auto& entry : std::filesystem::directory_iterator(buildsHelpers))
        if (entry.path().filename() != "whisper-server")
            std::filesystem::create_symlink(entry.path(), helpers / entry.path().filename());
    writeForwardingProgram(helpers / "whisper-server", recognitionPort);
}

void InstalledApp::addTinyWhisperModels(const std::filesystem::path& data) {
    const auto whisper = data / "models" / "whisper";
    std::filesystem::create_directories(whisper);
    // copy_file throws when its target exists, so this works once per data folder.
    std::filesystem::copy_file(modelsDir() / "ggml-tiny-random.bin", whisper / "ggml-large-v3-turbo-q5_0.bin");
    std::filesystem::copy_file(modelsDir() / "ggml-silero-vad.bin", whisper / "ggml-silero-v5.1.2.bin");
}

}  // namespace tolvex::test
