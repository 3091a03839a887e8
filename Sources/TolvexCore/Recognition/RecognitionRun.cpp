/*
 * Puts one speech sample through a whisper server on a chosen device, as often as asked. open()
 * finds the program, loads the sample and starts the server; run() then sends the same samples
 * each time, and close() stops the server. scale() relates the sample's length to ten seconds of
 * audio.
 */
#include "Recognition/RecognitionRun.hpp"

#include <optional>
#include <system_error>

#include "App/HelperBinaries.hpp"
#include "Files/FileBytes.hpp"
#include "Localization/ModelError.hpp"
#include "Processes/EngineThreads.hpp"
#include "Processes/FreePort.hpp"

namespace tolvex {

namespace {

constexpr double sampleRate = 16000;

// The sample's samples; none when the file cannot be read or is not mono 16-bit PCM at 16 kHz, or holds none.
std::optional<std::vector<float>> speechSample(const std::filesystem::path& file) {
    try {
        auto samples = DeviceDiagnostics::samples(readFileBytes(file));
        // An empty sample counts as unusable, because scale() divides by the number of samples.
        if (samples && !samples->empty()) return samples;
    } catch (const std::system_error&) {
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<RecognitionRun> RecognitionRun::open(EngineDevice device, const std::string& modelPath,
                                                     const std::string& vadPath, std::stop_token stop,
                                                     const std::filesystem::path& sample) {
    const auto program = HelperBinaries::path("whisper-server");
    if (!program) throw ModelError::keyed("err.helperMissing", {{"name", "whisper-server"}});
    // Read before the server exists, so a missing sample fails without starting a process.
    auto samples = speechSample(sample);
    if (!samples) {
        throw ModelError::keyed("err.helperMissing", {{"name", std::string(DeviceDiagnostics::sampleFile)}});
    }
    auto server = std::make_unique<WhisperServer>(*program, modelPath, vadPath, EngineThreads::count,
                                                  device == EngineDevice::gpu, freePort);
    try {
        server->start(stop);
    } catch (...) {
        // A start that failed or was stopped part way is cleaned up before the error goes on to
        // the caller.
        server->stop();
        throw;
    }
    return std::make_unique<RecognitionRun>(std::move(server), std::move(*samples));
}

RecognitionRun::RecognitionRun(std::unique_ptr<WhisperServer> server, std::vector<float> samples)
    : server_(std::move(server)), samples_(std::move(samples)) {}

// A sample of 80000 values lasts 5 s and gives 2.0.
double RecognitionRun::scale() const { return 10.0 / (static_cast<double>(samples_.size()) / sampleRate); }

// The number passed in is ignored and the transcript dropped, so repeated runs do the same work.
void RecognitionRun::run(int, std::stop_token stop) {
    WhisperOptions options;
    options.language = "en";
    server_->transcribe(samples_, options, {}, stop);
}

void RecognitionRun::close() noexcept { server_->stop(); }

}  // namespace tolvex
