#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/ManualClock.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Localization/ModelError.hpp"
#include "SpeechOutput/CloudVoice.hpp"
#include "SpeechOutput/OutsoundHelper.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/VirtualTime.hpp"

namespace tolvex::test {

using namespace std::chrono_literals;

// The voice model's files as a test says they are.
class SpeechTestVoiceModels final : public SupertonicModelManager {
public:
    explicit SpeechTestVoiceModels(const std::filesystem::path& dir)
        : SupertonicModelManager(dir, HttpConfiguration{}, {}, {}) {}
    bool isInstalled() const override { return installed; }
    bool markerInstalled() const override { return marker; }

    bool installed = true;
    bool marker = true;
};

// `ms` milliseconds of a steady tone at 48 kHz, with `quietMs` of silence before and after.
inline std::vector<float> speechTestTone(double ms, double quietMs = 0) {
    const auto count = [](double length) { return static_cast<std::size_t>(length * SpeechWav::rate / 1000); };
    std::vector<float> samples(count(quietMs), 0.0f);
    for (std::size_t i = 0; i < count(ms); ++i) samples.push_back(0.5f * std::sin(i * 0.1f));
    samples.resize(samples.size() + count(quietMs), 0.0f);
    return samples;
}

// An outsound helper that writes down what it was asked, and when it was asked to play; the test sends its speaking
// events.
class SpeechTestHelper final : public OutsoundHelper {
public:
    explicit SpeechTestHelper(const Clock& clock) : clock_(clock) {}

    bool isRunning() const override { return running; }
    void play(std::span<const float> samples) override {
        plays.emplace_back(samples.begin(), samples.end());
        playedAt.push_back(clock_.now());
    }
    void stopSpeaking() override { ++speechStops; }
    void duck(bool enabled, double volume) override { ducks.emplace_back(enabled, volume); }
    void stop() override { running = false; }

    bool running = true;
    std::vector<std::vector<float>> plays;
    std::vector<Clock::Instant> playedAt;
    int speechStops = 0;
    std::vector<std::pair<bool, double>> ducks;

private:
    const Clock& clock_;
};

// One call of a voice, with what was bound to the work that made it.
struct SpeechTestVoiceCall {
    std::string kind;  // "local", "cloud", "many" or "test"
    std::vector<std::string> texts;
    std::string lang, voice;
    double rate = 0;  // the speed of the local voice, the tempo of the cloud's, the rate of the test voice
    double pause = 0;
    int steps = 0;
    int chainBefore = 0, chainAfter = 0;
    std::optional<ModelFeature> feature;
};

// How a voice answers one call: tones of these lengths (one per text) after a delay on the test clock, or failure.
struct SpeechTestAnswer {
    std::vector<double> ms{1000};
    Clock::Duration delay{};
    bool fails = false;
    int refusedTries = 0;            // with `fails`, a batch refused after so many tries
    bool none = false;               // a batch answered with no sounds
    const char* errorKey = nullptr;  // fails with this keyed error, as the speech-server client does
};

// The voices as closures of the speech object: each call is written down and answered from the script, or with
// one second of tone per text once the script is used up.
class SpeechTestVoices {
public:
    explicit SpeechTestVoices(ManualClock& clock) : clock_(clock) {}

    void install(InterpreterSpeech& speech) {
        speech.localVoice = [this](const std::string& text, const std::string& lang, const std::string& voice,
                                   double speed, double pause, int steps, Supertonic::Device, std::stop_token stop) {
            return one(record("local", {text}, lang, voice, speed, pause, steps), stop);
        };
        speech.cloudVoice = [this](const std::string& text, const std::string& lang, const std::string& voice,
                                   double tempo, double pause, std::stop_token stop) {
            return one(record("cloud", {text}, lang, voice, tempo, pause), stop);
        };
        speech.cloudVoiceMany = [this](const std::vector<std::string>& texts, const std::string& lang,
                                       const std::string& voice, double tempo, std::stop_token stop) {
            const SpeechTestAnswer answer = record("many", texts, lang, voice, tempo);
            wait(answer, stop);
            if (answer.none) return std::optional<std::vector<std::vector<float>>>();
            std::vector<std::vector<float>> said;
            for (const double ms : answer.ms) said.push_back(speechTestTone(ms));
            return std::optional(said);
        };
    }

    void script(std::vector<SpeechTestAnswer> answers) {
        std::lock_guard lock(mutex_);
        answers_.insert(answers_.end(), answers.begin(), answers.end());
    }

    std::vector<SpeechTestVoiceCall> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    void forget() {
        std::lock_guard lock(mutex_);
        calls_.clear();
        answers_.clear();
    }

private:
    SpeechTestAnswer record(std::string kind, std::vector<std::string> texts, const std::string& lang,
                            const std::string& voice, double rate, double pause = 0, int steps = 0) {
        const auto chain = CloudVoice::chain();
        SpeechTestVoiceCall call{
            std::move(kind), std::move(texts),        lang, voice, rate, pause, steps, chain.before,
            chain.after,     ModelFeatures::current()};
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        if (answers_.empty()) return SpeechTestAnswer{std::vector<double>(calls_.back().texts.size(), 1000)};
        SpeechTestAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    void wait(const SpeechTestAnswer& answer, std::stop_token stop) {
        if (answer.delay > Clock::Duration::zero()) clock_.sleepFor(answer.delay, stop);
        if (answer.errorKey) throw ModelError::keyed(answer.errorKey);
        if (!answer.fails) return;
        if (answer.refusedTries > 0)
            throw CloudVoice::GroupRefused(answer.refusedTries,
                                           std::make_exception_ptr(ModelError("the cloud refused")));
        throw ModelError("the voice failed");
    }

    std::vector<float> one(const SpeechTestAnswer& answer, std::stop_token stop) {
        wait(answer, stop);
        return speechTestTone(answer.ms.front());
    }

    ManualClock& clock_;
    mutable std::mutex mutex_;
    std::vector<SpeechTestVoiceCall> calls_;
    std::deque<SpeechTestAnswer> answers_;
};

// A speech object over an app state with speech switched on and the voice models present, the test voices, a
// helper that writes down what it is asked, and virtual time: the test thread is the main thread, and the object's
// workers run only until they sleep on the manual clock or wait for the main queue.
class SpeechFixture : public AppStateFixture {
protected:
    SpeechFixture() { build(); }

    ~SpeechFixture() override { speech.reset(); }

    // A new object over a new state, and nothing recorded yet.
    void build() {
        speech.reset();
        state.reset();
        voices.forget();
        helper = std::make_shared<SpeechTestHelper>(clock);
        willSpeak = interrupted = 0;
        started.clear();
        played.clear();
        auto environment = this->environment();
        if (voiceFiles) {
            environment.voiceFiles = voiceFiles;
        } else {
            environment.supertonicModels = [this](const std::filesystem::path& dir) {
                auto made = std::make_unique<SpeechTestVoiceModels>(dir);
                models = made.get();
                return made;
            };
        }
        state = make(std::move(environment));
        state->settings().store().save({{"interpreterTtsEnabled", true}});
        speech = std::make_unique<InterpreterSpeech>(state->settings(), state->models(), *speechClock);
        if (!voiceFiles) voices.install(*speech);
        speech->tap = [this] { return helperShown ? std::shared_ptr<OutsoundHelper>(helper) : nullptr; };
        speech->isLive = [this] { return live; };
        speech->isMicSource = [this] { return micSource; };
        speech->willSpeak = [this] { ++willSpeak; };
        speech->didStart = [this](int id) { started.push_back(id); };
        speech->onPlayed = [this](const std::vector<float>& samples) { played.push_back(samples.size()); };
        speech->onPlaybackInterrupted = [this] { ++interrupted; };
    }

    void settings(const SettingsMap& values) { state->settings().store().save(values); }

    // Runs main-queue jobs until every worker of the object has ended or sleeps on the clock.
    void settle() {
        settleWorkers(*main, clock, [this] { return speech->activeWorkers(); });
    }

    // Lets `duration` of virtual time pass in steps, settling before and after each.
    void pass(Clock::Duration duration, Clock::Duration step = 10ms) {
        passInSteps(clock, duration, step, [this] { settle(); });
    }

    // Runs main-queue jobs until `done` holds (for waits outside the object's workers).
    void runUntil(const std::function<bool()>& done) { runMainUntil(*main, done); }

    // The helper's end event for what it plays now, and the loop's next look at it.
    void helperEnds() {
        speech->helperSpeaking(false);
        pass(30ms);
    }

    double secondsSince(Clock::Instant start) const {
        return std::chrono::duration<double>(clock.now() - start).count();
    }

    ManualClock clock;
    Clock* speechClock = &clock;  // the speech object's time: the manual clock unless a test runs in real time
    // When set, the state's own voice-model manager over these files and the state's speech-server clients speak,
    // in place of the test voices.
    std::optional<std::vector<SupertonicFile>> voiceFiles;
    SpeechTestVoices voices{clock};
    std::shared_ptr<SpeechTestHelper> helper = std::make_shared<SpeechTestHelper>(clock);
    bool helperShown = true;
    bool live = true;
    bool micSource = false;
    int willSpeak = 0;
    int interrupted = 0;
    std::vector<int> started;
    std::vector<std::size_t> played;  // sample counts handed to the session's voice track
    SpeechTestVoiceModels* models = nullptr;
    std::unique_ptr<CountingState> state;
    std::unique_ptr<InterpreterSpeech> speech;
};

}  // namespace tolvex::test
