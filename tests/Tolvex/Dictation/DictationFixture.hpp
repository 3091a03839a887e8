#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Promise.hpp"
#include "Dictation/DictationService.hpp"
#include "Localization/ModelError.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/StandInRecorder.hpp"

namespace tolvex::test {

// One tenth of a second of samples at 16 kHz: a loud tone or near silence.
inline std::vector<float> tenth(float amplitude) {
    std::vector<float> samples(1600);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 16 < 8 ? 1.0f : -1.0f) * amplitude;
    return samples;
}

// A dictation service over an app state with dictation switched on and its models present, a stand-in recorder,
// a manual clock and the fixture's manual main queue, whose platform functions write into `steps`. What reaches
// `finish` is kept in `finished` unless `ownFinish` is set.
class DictationFixture : public AppStateFixture {
protected:
    struct Finished {
        std::vector<float> samples;
        std::int64_t run = 0;
        Clock::Instant at;
    };

    DictationFixture() {
        state = make();
        fresh();
    }

    // A new recorder and service over the state, with dictation switched on and both models present.
    void fresh() {
        service.reset();
        recorder = std::make_shared<StandInRecorder>();
        state->settings().store().save({{"dictationEnabled", true}, {"dictationAsrProvider", "local"}});
        installModels(true, true);
        steps.clear();
        escape = nullptr;
        pill = false;
        finished.clear();
        service = makeService();
    }
    ~DictationFixture() override {
        service.reset();
        TextSystem::system = TextSystemCalls{};
        TextSystem::lastTargetPid = 0;
    }

    std::unique_ptr<DictationService> makeService(std::shared_ptr<MicrophoneCapture> with = nullptr) {
        auto made =
            std::make_unique<DictationService>(state->ui(), state->settings(), state->models(), state->records(),
                                               state->links(), state->shared(), with ? with : recorder, clock);
        made->openVoiceSettings = [this](DictationService::Missing) { steps.push_back("voice settings"); };
        made->bindEscape = [this](std::function<void()> action) {
            steps.push_back("bind escape");
            escape = std::move(action);
        };
        made->unbindEscape = [this] {
            if (escape) steps.push_back("unbind escape");
            escape = nullptr;
        };
        made->showPill = [this](bool shown) { pill = shown; };
        if (ownFinish) return made;
        made->finish = [this](std::vector<float> samples, std::int64_t run, std::stop_token) {
            std::lock_guard lock(finishedMutex);
            finished.push_back({std::move(samples), run, clock.now()});
        };
        return made;
    }

    // Writes (or removes) a recognition model of a few bytes and the voice-activity model at its catalogue size.
    void installModels(bool model, bool vad) {
        const WhisperModelManager& models = state->models().whisperModels();
        std::filesystem::create_directories(models.dir());
        const auto write = [&](const WhisperFile& file, bool present, std::int64_t size) {
            const auto path = models.dir() / file.name;
            if (present)
                std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(size), '\0');
            else
                std::filesystem::remove(path);
        };
        write(models.model(), model, 16);
        write(models.vad(), vad, std::max<std::int64_t>(models.vad().size, 16));
    }

    // The tiny random-weight speech model that scripts/setup makes, in place of the catalogue's, for the real
    // programs; its voice-activity model too when `withVad`.
    void installTinyModels(bool withVad = false) {
        const WhisperModelManager& models = state->models().whisperModels();
        const auto copy = [&](const char* from, const WhisperFile& to) {
            std::filesystem::copy_file(modelsDir() / from, models.dir() / to.name,
                                       std::filesystem::copy_options::overwrite_existing);
        };
        copy("ggml-tiny-random.bin", models.model());
        if (withVad) copy("ggml-silero-vad.bin", models.vad());
    }

    // Runs the main queue until `done` holds, moving the clock on by `step` whenever `sleepers` workers sleep on it.
    bool runUntil(const std::function<bool()>& done, Clock::Duration step = {}, std::size_t sleepers = 1) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            main->drain();
            if (done()) return true;
            if (step > Clock::Duration{} && clock.sleeperCount() >= sleepers)
                clock.advance(step);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Lets the workers that are under way reach their next wait, running what they post.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            main->drain();
        }
    }

    // Runs the main queue until `count` starts wait in the held recorder: a start asks the main thread first.
    bool startsHeld(int count) {
        return runUntil([&] { return recorder->heldCount() >= count; });
    }

    bool recording() {
        return runUntil([&] { return service->phase() == DictationService::Phase::recording && !service->starting(); });
    }

    std::vector<Finished> finishedRuns() {
        std::lock_guard lock(finishedMutex);
        return finished;
    }

    ManualClock clock;
    bool ownFinish = false;  // the next services keep their own final transcription instead of noting `finish`
    std::unique_ptr<CountingState> state;
    std::shared_ptr<StandInRecorder> recorder = std::make_shared<StandInRecorder>();
    std::unique_ptr<DictationService> service;
    std::vector<std::string> steps;
    std::function<void()> escape;
    bool pill = false;
    std::mutex finishedMutex;
    std::vector<Finished> finished;
};

}  // namespace tolvex::test
