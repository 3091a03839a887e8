#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Processes/ServerLaunch.hpp"
#include "Processes/ServerPort.hpp"
#include "Processes/ServerSlot.hpp"
#include "Processes/ServingCheck.hpp"
#include "Recognition/Dictation.hpp"
#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex {

namespace WhisperLanguages {
// The 28 language codes the recognisers accept, with the lower-case English names whisper-server reports.
const std::map<std::string, std::string>& names();
}  // namespace WhisperLanguages

// One local whisper-server process on 127.0.0.1, started lazily on a free port with a random bearer key in its
// environment ("WHISPER_API_KEY"), checked before every reuse and relaunched when it no longer serves its port.
// Turns 16 kHz mono samples into text. Safe to use from several threads at once; several requests may be in
// flight on one server.
class WhisperServer final : public SpeechRecognizer {
public:
    using Environment = std::map<std::string, std::string>;
    using Form = std::vector<std::pair<std::string, std::string>>;

    // Until the listener and GET "/" answer, relaunches included.
    static constexpr auto readyLimit = std::chrono::seconds(30);
    static constexpr auto probePause = std::chrono::milliseconds(150);
    static constexpr auto probeTimeout = std::chrono::seconds(2);
    static constexpr auto requestTimeout = std::chrono::seconds(300);
    // The most samples language detection sends (30 s).
    static constexpr std::size_t detectSamples = 480000;

    // Starts nothing. `threads` counts the compute threads of each start (EngineThreads::count in the app); it may
    // wait, and is asked on the thread that starts the server. `environment` gives the snapshot the child's
    // environment is cut from (the debug environment by default); `disclaim` puts soloexec in front of the program
    // by default; `stillServes` checks a running server before each reuse.
    WhisperServer(std::filesystem::path binary, std::string modelPath, std::string vadPath,
                  std::function<int()> threads, bool gpu, std::function<int()> pickPort,
                  std::function<Environment()> environment = {}, Dictation::Launcher disclaim = Subprocess::disclaimed,
                  Clock& clock = Clock::real(), ServerPort::Check stillServes = ServingCheck::make());
    // Ends the process (without waiting for it) and the readiness work.
    ~WhisperServer();
    WhisperServer(const WhisperServer&) = delete;
    WhisperServer& operator=(const WhisperServer&) = delete;

    // Makes sure a process of this object serves its port and answers; gives the port. Throws ModelError
    // ("err.whisperStart", "err.whisperPortTaken", "err.whisperExited"), the launch's std::system_error, or
    // CancellationError.
    int start(std::stop_token stop = {});
    // Ends the process and forgets the readiness work.
    void stop() override;
    // start(), port dropped.
    void prepare(std::stop_token stop = {}) override { start(stop); }

    bool gpu() const { return gpu_; }
    // The compute threads the last process was started with; 0 before the first start.
    int threads() const;
    bool isCloud() const override { return false; }
    // The bearer key (72 characters); never logged.
    const std::string& apiKey() const { return apiKey_; }

    std::string transcribe(Dictation::Samples samples, const WhisperOptions& options, Timeout timeout = {},
                           std::stop_token stop = {}) override;
    std::pair<std::string, std::optional<std::string>> transcribeDetecting(Dictation::Samples samples,
                                                                           const WhisperOptions& options,
                                                                           Timeout timeout = {},
                                                                           std::stop_token stop = {}) override;
    std::pair<std::string, std::map<std::string, double>> transcribeWithLanguages(Dictation::Samples samples,
                                                                                  const WhisperOptions& options,
                                                                                  Timeout timeout = {},
                                                                                  std::stop_token stop = {}) override;
    std::map<std::string, double> detectLanguage(Dictation::Samples samples, Timeout timeout = {},
                                                 std::stop_token stop = {}) override;

    // The form fields of a recognition request for these options (the terms bound to the calling work give
    // the vocabulary prompt).
    static Form fields(const WhisperOptions& options);

private:
    std::shared_ptr<platform::Process> spawn(int port, int threads);
    ServerProbe rootProbe() const;
    std::string post(Dictation::Samples samples, const Form& form, Timeout timeout, std::stop_token stop);

    const std::filesystem::path binary_;
    const std::string modelPath_;
    const std::string vadPath_;
    const bool gpu_;
    const std::string apiKey_;
    const std::function<Environment()> environment_;
    const Dictation::Launcher disclaim_;
    Clock& clock_;

    mutable std::mutex mutex_;
    ServerSlot slot_;  // guarded by mutex_
};

}  // namespace tolvex
