#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "ModelFiles/DiagnosticsRun.hpp"
#include "Recognition/WhisperServer.hpp"

namespace tolvex {

// The recognition unit of a speed check: a whisper-server of its own on the target's device transcribes the
// speech sample the app carries; the figure reads as seconds of work per 10 seconds of audio.
class RecognitionRun final : public DiagnosticsRun {
public:
    // Starts whisper-server (from the helper folder) with the model on the device and waits until it is ready.
    // Throws ModelError "err.helperMissing" naming "whisper-server" or the sample (missing, not 16 kHz mono 16-bit,
    // or empty), what the server's start throws (the server is stopped first), or CancellationError.
    static std::unique_ptr<RecognitionRun> open(EngineDevice device, const std::string& modelPath,
                                                const std::string& vadPath, std::stop_token stop = {},
                                                const std::filesystem::path& sample = DeviceDiagnostics::samplePath());

    RecognitionRun(std::unique_ptr<WhisperServer> server, std::vector<float> samples);

    const WhisperServer& server() const { return *server_; }

    // 10 divided by the sample's seconds.
    double scale() const override;
    // Transcribes the whole sample as English; the text is not used.
    void run(int index, std::stop_token stop) override;
    void close() noexcept override;

private:
    std::unique_ptr<WhisperServer> server_;
    std::vector<float> samples_;
};

}  // namespace tolvex
