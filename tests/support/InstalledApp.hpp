#pragma once

#include <filesystem>

namespace tolvex::test {

// The app's program installed as a package installs it: beside the build's data, with a helpers folder of its own
// that holds the build's helpers except for whisper-server, which is the forwarder to a server of the caller's.
class InstalledApp {
public:
    // The program as the build made it, beside the running executable.
    static std::filesystem::path built();

    // Installs into `folder`/install; whisper-server forwards to 127.0.0.1:`recognitionPort`.
    InstalledApp(const std::filesystem::path& folder, int recognitionPort);

    const std::filesystem::path& program() const { return program_; }

    // The tiny test models in the data folder `data` (the app's own, such as <XDG data>/Tolvex) under the
    // catalogue's names of the speech model and its voice-activity model.
    static void addTinyWhisperModels(const std::filesystem::path& data);

private:
    std::filesystem::path program_;
};

}  // namespace tolvex::test
