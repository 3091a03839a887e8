#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Interpreter/InterpreterTurns.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Localization/ModelError.hpp"
#include "SpeechOutput/OutsoundTap.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ScriptedRecognizer.hpp"
#include "support/StandInRecorder.hpp"
#include "support/VirtualTime.hpp"

namespace tolvex::test {

using namespace std::chrono_literals;

// A models role that counts the downloads of the speech detector it was asked for, and makes them with `downloads`.
class InterpreterTestModels final : public ModelsState {
public:
    using ModelsState::ModelsState;
    void ensureSpeechDetector() override {
        ++detectorDownloads;
        if (downloads) ModelsState::ensureSpeechDetector();
    }
    int detectorDownloads = 0;
    bool downloads = false;
};

// An app state over that role.
class InterpreterTestState final : public AppState {
public:
    explicit InterpreterTestState(AppEnvironment environment)
        : AppState(std::move(environment),
                   [](const ModelsState::Parts& parts) { return std::make_unique<InterpreterTestModels>(parts); }) {}
    InterpreterTestModels& models() const { return static_cast<InterpreterTestModels&>(AppState::models()); }
};

// An outsound helper as the service made it: the test sends its audio and events through the service's handlers.
class FakeOutsound final : public OutsoundHelper {
public:
    FakeOutsound(bool capture, std::function<void(std::vector<float>)> audio,
                 std::function<void(const OutsoundTap::Event&)> events)
        : capture(capture), audio(std::move(audio)), events(std::move(events)) {}

    bool isRunning() const override { return running; }
    void play(std::span<const float>) override {}
    void stopSpeaking() override {}
    void duck(bool enabled, double volume) override { ducks.emplace_back(enabled, volume); }
    void stop() override {
        running = false;
        ++stops;
    }

    const bool capture;
    const std::function<void(std::vector<float>)> audio;
    const std::function<void(const OutsoundTap::Event&)> events;
    bool running = true;
    int stops = 0;
    std::vector<std::pair<bool, double>> ducks;
};

// A recogniser whose preparation fails.
class UnpreparedRecognizer final : public SpeechRecognizer {
public:
    bool isCloud() const override { return false; }
    void prepare(std::stop_token) override { throw ModelError("the recogniser did not load"); }
    std::string transcribe(Dictation::Samples, const WhisperOptions&, Timeout, std::stop_token) override { return {}; }
    DetectedText transcribeDetecting(Dictation::Samples, const WhisperOptions&, Timeout, std::stop_token) override {
        return {};
    }
    std::pair<std::string, LanguageScores> transcribeWithLanguages(Dictation::Samples, const WhisperOptions&, Timeout,
                                                                   std::stop_token) override {
        return {};
    }
    LanguageScores detectLanguage(Dictation::Samples, Timeout, std::stop_token) override { return {}; }
};

// The service with its pumps and its recorder hook writing down their calls instead of running: the tests of the
// intake look at the phrase queue as it fills.
class RecordingService final : public InterpreterService {
public:
    // Every recognition of the pumps notes its outcome.
    RecordingService(AppState& state, std::shared_ptr<MicrophoneCapture> microphone, Clock& clock = Clock::real())
        : InterpreterService(state.ui(), state.settings(), state.models(), state.records(), state.shared(),
                             state.links(), std::move(microphone), clock) {
        auto& recognition = this->recognition();
        recognition.recognizeOne = [real = recognition.recognizeOne, outcomes = recognitions_](
                                       SpeechRecognizer& recognizer, std::vector<float> samples,
                                       const InterpreterRecognition::Talk& talk, std::stop_token stop) {
            // Held here: a recognition may end while the base class ends its workers, after this class's members.
            try {
                std::string text = real(recognizer, std::move(samples), talk, stop);
                outcomes->note(text);
                return text;
            } catch (...) {
                outcomes->note(std::nullopt);
                throw;
            }
        };
    }

    void pumpAsr(std::stop_token stop) override {
        ++asrPumps;
        if (pumps) InterpreterService::pumpAsr(stop);
    }
    void pumpLlm(bool finish, std::stop_token stop) override {
        {
            std::lock_guard lock(mutex_);
            llmPumps_.push_back(finish);
        }
        if (finish && closing) closing(stop);
        if (pumps) InterpreterService::pumpLlm(finish, stop);
    }
    std::vector<bool> llmPumps() const {
        std::lock_guard lock(mutex_);
        return llmPumps_;
    }
    // The outcome of every recognition, in order: its text, or none when it failed.
    std::vector<std::optional<std::string>> recognitions() const {
        std::lock_guard lock(recognitions_->mutex);
        return recognitions_->texts;
    }
    void recordSpeech(std::span<const float> samples, bool gated) override {
        recorded.emplace_back(samples.size(), gated);
        if (records) InterpreterService::recordSpeech(samples, gated);
    }

    std::atomic<int> asrPumps = 0;                       // the pumps run on workers
    bool pumps = false;                                  // the real pumps run too
    bool records = false;                                // the real recorder takes the blocks too
    std::function<void(std::stop_token stop)> closing;   // runs in each closing translation request first
    std::vector<std::pair<std::size_t, bool>> recorded;  // samples and gated flag of each block

private:
    mutable std::mutex mutex_;
    std::vector<bool> llmPumps_;
    struct Recognitions {
        void note(std::optional<std::string> text) {
            std::lock_guard lock(mutex);
            texts.push_back(std::move(text));
        }
        std::mutex mutex;
        std::vector<std::optional<std::string>> texts;  // guarded by mutex
    };
    const std::shared_ptr<Recognitions> recognitions_ = std::make_shared<Recognitions>();
};

// `count` samples of a loud tone (speech to the segmenter) or of silence.
inline std::vector<float> toneOf(std::size_t count, float amplitude = 0.3f) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = (i % 16 < 8 ? 1.0f : -1.0f) * amplitude;
    return samples;
}
inline std::vector<float> silenceOf(std::size_t count) { return std::vector<float>(count, 0.0f); }

// An interpreter service in virtual time over an app state of its own: a manual clock, the fixture's manual main
// queue (the test thread is the main thread), a stand-in microphone, a scripted recogniser in place of the
// configured one, fake outsound helpers and a microphone permission that the test sets.
class InterpreterFixture : public AppStateFixture {
protected:
    InterpreterFixture() { build(); }
    ~InterpreterFixture() override {
        service.reset();
        HelperBinaries::directory.reset();
    }

    // A new state over fresh settings, and a new service; `settings` are saved before the service reads them.
    void build(const SettingsMap& settings = {}) {
        service.reset();
        state.reset();
        taps.clear();
        clock = &time;
        std::filesystem::remove(support() / "config.json");
        if (!debug) switches({});
        auto environment = this->environment();
        if (shared) environment.shared = *shared;
        state = std::make_unique<InterpreterTestState>(std::move(environment));
        if (!settings.empty()) state->settings().store().save(settings);
        mic = std::make_shared<StandInRecorder>();
        service = std::make_unique<RecordingService>(*state, mic, time);
        service->recognition().recognizerForTesting = recognizer;
        service->capture().outsoundBinary = [this] { return outsound; };
        service->capture().makeOutsound = [this](const std::filesystem::path&, bool capture, auto audio, auto events) {
            if (tapFailure) throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory));
            auto tap = std::make_shared<FakeOutsound>(capture, std::move(audio), std::move(events));
            taps.push_back(tap);
            return tap;
        };
        service->capture().microphonePermission = {[this] { return allowed; },
                                                   [this] {
                                                       ++permissionRequests;
                                                       return granted;
                                                   }};
    }

    // Writes (or removes) the recognition model and the voice-activity model.
    void installModels(bool model, bool vad) {
        const WhisperModelManager& models = state->models().whisperModels();
        std::filesystem::create_directories(models.dir());
        const auto write = [&](const WhisperFile& file, bool present) {
            if (present)
                std::ofstream(models.dir() / file.name, std::ios::binary)
                    << std::string(static_cast<std::size_t>(std::max<std::int64_t>(file.size, 16)), '\0');
            else
                std::filesystem::remove(models.dir() / file.name);
        };
        write(models.model(), model);
        write(models.vad(), vad);
    }

    // Runs main-queue jobs until every worker of the service and of its speech queue has ended or sleeps.
    void settle() {
        settleWorkers(*main, time, [this] {
            return service->run().activeWorkers() + service->speech().activeWorkers() + busyElsewhere();
        });
    }

    // Work that the service's worker count does not see, counted as busy while it goes on (a thread that sleeps on
    // `time` counts as one). None unless a test says otherwise.
    virtual std::size_t busyElsewhere() const { return 0; }

    // Lets `duration` of virtual time pass in steps, settling before and after each.
    void pass(Clock::Duration duration, Clock::Duration step = 50ms) {
        passInSteps(time, duration, step, [this] { settle(); });
    }

    // Runs main-queue jobs until `done` holds (for waits outside virtual time).
    void runUntil(const std::function<bool()>& done) { runMainUntil(*main, done); }

    // Starts a run and lets it settle.
    void startRun(const std::string& source = "system", const std::string& sourceLang = "en") {
        service->start(source, sourceLang, "ru");
        settle();
    }

    // The newest helper the service made.
    FakeOutsound& tap() { return *taps.back(); }
    void tapEvent(const OutsoundTap::Event& event) {
        tap().events(event);
        settle();
    }

    // Feeds blocks of 1,600 samples through the helper's audio handler (a system run) or the microphone's.
    void hear(const std::vector<float>& samples, bool throughMic = false) {
        for (std::size_t at = 0; at < samples.size(); at += 1600) {
            const std::vector<float> block(
                samples.begin() + static_cast<std::ptrdiff_t>(at),
                samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), at + 1600)));
            if (throughMic)
                mic->onSamples(block);
            else
                tap().audio(block);
        }
        settle();
    }

    std::string text(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }

    ManualClock time;
    std::optional<SharedData> shared;  // the next state's shared data; none: the shipped one
    std::unique_ptr<InterpreterTestState> state;
    std::shared_ptr<StandInRecorder> mic;
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    std::unique_ptr<RecordingService> service;
    std::vector<std::shared_ptr<FakeOutsound>> taps;
    std::optional<std::filesystem::path> outsound = std::filesystem::path("/opt/outsound");
    bool tapFailure = false;
    bool allowed = true;
    bool granted = true;
    int permissionRequests = 0;
};

}  // namespace tolvex::test
