#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "Audio/MicrophoneCapture.hpp"
#include "Interpreter/InputRestarts.hpp"
#include "Localization/Localizer.hpp"
#include "SpeechOutput/OutsoundHelper.hpp"
#include "SpeechOutput/OutsoundTap.hpp"
#include "State/MicrophonePermission.hpp"

namespace tolvex {

class InterpreterIntake;
class InterpreterObserved;
class InterpreterRun;
class InterpreterSpeech;
class KitContext;
class SettingsState;

// The sources of a run's heard audio: the microphone and the outsound helper, which captures the computer's sound
// or, beside a microphone, only plays the voice; their restarts after a device change or a helper's exit, each
// under its own restart policy; and the switch from one source to another during a run. Main thread; the waits of
// the restarts and the microphone starts run on the run's workers.
class InterpreterCapture {
public:
    using MakeOutsound = std::function<std::shared_ptr<OutsoundHelper>(
        const std::filesystem::path& binary, bool capture, std::function<void(std::vector<float> samples)> onAudio,
        std::function<void(const OutsoundTap::Event& event)> onEvent)>;
    static constexpr std::chrono::milliseconds settleTime{InputRestarts::settleMs};

    InterpreterCapture(InterpreterRun& run, InterpreterObserved& shown, const KitContext& kit, SettingsState& settings,
                       InterpreterSpeech& speech, InterpreterIntake& intake,
                       std::shared_ptr<MicrophoneCapture> microphone);

    // --- Seams, set right after construction ---
    MicrophonePermission microphonePermission;
    std::function<std::optional<std::filesystem::path>()> outsoundBinary;
    MakeOutsound makeOutsound;

    // --- Set by the service right after construction (main thread) ---
    std::function<void(std::span<const float> samples)> onAudio;
    // Ends the run with `message` shown.
    std::function<void(const std::string& message)> failRun;
    std::function<void(bool keepHeard, bool keepNoise)> dropHeard;

    // Starts the helper of run `token`: capturing the computer's sound, or only playing the voice. Throws when it
    // cannot start.
    void startTap(std::int64_t token, bool capture);
    // Blocking, on a worker: asks for the microphone when `askPermission` is set and starts it; true when the run
    // listens to it now.
    bool listen(std::int64_t token, const std::string& id, const std::function<bool()>& askPermission,
                std::stop_token stop);
    // Blocking, on a worker: the running run moves to source `id`.
    void switchTo(const std::string& id, std::stop_token stop);
    // Stops both sources and every restart, and ends a microphone start that has not returned yet.
    void stop();
    // A new run: both restart policies start again.
    void restart();
    // The voice is about to sound (a microphone run drops what it hears meanwhile).
    void voiceStarts() { voiceSounds_ = true; }

    int tapGeneration() const { return tapGeneration_; }

private:
    void wireMicrophone();
    void micBlock(std::span<const float> samples);
    void inputChanged();
    void restartMicrophone(std::int64_t token, std::stop_token stop);
    void tapEvent(const OutsoundTap::Event& event, std::int64_t token, bool capture);
    // A capturing helper's trouble ends the run; a play-only helper's only costs the voice.
    void tapFailed(bool capture, const std::string& error);
    // The voice's helper failed: a notice says so while a run speaks its translations.
    void voiceFailed(const std::string& error);
    void restartTap(bool capture);
    void replaceKilledTap(bool capture, const std::string& death);
    std::string text(std::string_view key, const TextParams& params = {}) const;

    InterpreterRun& run_;
    InterpreterObserved& shown_;
    const KitContext& kit_;
    SettingsState& settings_;
    InterpreterSpeech& speech_;
    InterpreterIntake& intake_;
    const std::shared_ptr<MicrophoneCapture> microphone_;
    InputRestarts inputRestarts_;
    InputRestarts tapRestarts_;
    int tapGeneration_ = 0;
    bool voiceSounds_ = false;     // the voice sounds now, as the speech queue told
    bool micStarting_ = false;     // a microphone start has not returned yet
    std::int64_t micAttempt_ = 0;  // every microphone start and capture stop takes a new number
    std::optional<std::stop_source> inputRestart_;
    std::optional<std::stop_source> tapRestart_;
};

}  // namespace tolvex
