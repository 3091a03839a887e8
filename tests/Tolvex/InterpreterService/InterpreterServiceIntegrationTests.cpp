#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Audio/AudioRecorder.hpp"
#include "Dictation/DictationRecognition.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Processes/EngineThreads.hpp"
#include "Recognition/CloudSpeechRecognizer.hpp"
#include "Recognition/WhisperServer.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "Text/Trim.hpp"
#include "Tolvex/InterpreterService/InterpreterFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/ScriptedRecognizer.hpp"

namespace tolvex::test {
namespace {

using Service = InterpreterService;

// Holds the recorder's engine start of a test until the test lets it go; the fixture lets it go too, so that a test
// that stops early does not leave the start, and the service's stop after it, waiting for ever.
class HeldEngineStart {
public:
    void hold() {
        std::unique_lock lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }
    bool held() {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

// The service in real time on the real microphone recorder and the real outsound helper of a private sound server,
// with a scripted recogniser unless a test asks for the configured one. Its phrase pump stands still, so the phrases
// stay in the queue for the test to look at.
class InterpreterOnPulseAudio : public AppStateFixture {
protected:
    InterpreterOnPulseAudio() {
        HelperBinaries::directory = helperDir();
        state = make();
        service = std::make_unique<RecordingService>(*state, recorder);
        service->recognition().recognizerForTesting = std::make_shared<ScriptedRecognizer>();
    }
    ~InterpreterOnPulseAudio() override {
        heldStart.release();
        service->stop();
        service.reset();
        HelperBinaries::directory.reset();
    }

    // Runs the main queue until `done` holds or `limit` has passed; answers `done()`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            main->drain();
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // A source that records `master` as a microphone; answers its module's index.
    std::string microphone(const std::string& name, const std::string& master) {
        return text::trimmed(pulse.pactl(
            {"load-module", "module-remap-source", "master=" + master + ".monitor", "source_name=" + name}));
    }

    // A sentence spoken by espeak-ng into a WAV file; answers the file and its length in seconds.
    std::pair<std::filesystem::path, double> sentence(const std::string& words) {
        const auto file = dir / ("sentence-" + std::to_string(++sentences) + ".wav");
        ChildProcess espeak("espeak-ng", {"-v", "en", "-w", file.string(), words});
        EXPECT_EQ(espeak.wait(), 0);
        // espeak-ng writes 16-bit samples at 22,050 Hz after a header of 44 bytes.
        return {file, static_cast<double>(std::filesystem::file_size(file) - 44) / (2 * 22050)};
    }

    // Plays the files one after another on `sink`, 1.5 s apart; waits until they are played.
    void playApart(const std::vector<std::filesystem::path>& files, const std::string& sink) {
        std::string script;
        for (const auto& file : files)
            script += (script.empty() ? "" : "sleep 1.5; ") + std::string("paplay --device=") + sink + " '" +
                      file.string() + "'; ";
        ChildProcess player("sh", {"-c", script});
        ASSERT_TRUE(runUntil([&] { return !player.running(); }, std::chrono::seconds(30)));
    }

    // Three sentences of different lengths played on `sink`: three phrases in order, each about its sentence.
    void heardInPhrases(const std::string& sink) {
        const auto first = sentence("The weather is fine today.");
        const auto second = sentence("Tomorrow we are going to travel to the mountains with our friends.");
        const auto third = sentence("Bring a warm coat.");
        playApart({first.first, second.first, third.first}, sink);
        ASSERT_TRUE(runUntil([&] { return service->intake().queue().size() >= 3; }, std::chrono::seconds(5)));
        const auto& queue = service->intake().queue();
        ASSERT_EQ(queue.size(), 3u);
        const std::vector<double> spoken{first.second, second.second, third.second};
        for (std::size_t phrase = 0; phrase < 3; ++phrase) {
            const double seconds = static_cast<double>(queue[phrase].size()) / InterpreterIntake::sampleRate;
            EXPECT_NEAR(seconds, spoken[phrase], 0.6) << "phrase " << phrase;
        }
        const auto& levels = service->levels();
        EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [](float level) { return level > 0.05f; }));
    }

    // The microphone recordings of this system on the sound server.
    std::vector<int> recordings() {
        std::vector<int> found;
        for (const auto& output : pulse.pactlJson({"list", "source-outputs"}))
            if (output["properties"].value("media.name", "") == "Tolvex microphone") found.push_back(output["index"]);
        return found;
    }

    PulseAudioFixture pulse;
    HeldEngineStart heldStart;
    std::shared_ptr<AudioRecorder> recorder = std::make_shared<AudioRecorder>();
    std::unique_ptr<CountingState> state;
    std::unique_ptr<RecordingService> service;
    int sentences = 0;
};

TEST_F(InterpreterOnPulseAudio, TheComputersSoundIsCutIntoPhrasesAndCaptureGoesOnWhenTheOutputChanges) {
    service->start("system", "en", "ru");
    ASSERT_TRUE(runUntil([&] { return service->status() == Service::Status::listening; }));
    ASSERT_TRUE(service->tap());
    heardInPhrases("one");

    const int generation = service->capture().tapGeneration();
    pulse.pactl({"set-default-sink", "two"});
    ASSERT_TRUE(runUntil([&] { return service->capture().tapGeneration() == generation + 1 && service->tap(); }));
    // The new helper's first sound may come a block of the idle output later: it is heard before speech is played.
    const auto restarted = service->intake().samples();
    ASSERT_TRUE(runUntil([&] { return service->intake().samples() > restarted + 32000; }));
    const auto more = sentence("And here is one more sentence for the new output.");
    playApart({more.first}, "two");
    ASSERT_TRUE(runUntil([&] { return service->intake().queue().size() == 4; }, std::chrono::seconds(5)));
    EXPECT_EQ(service->capture().tapGeneration(), generation + 1) << "the helper restarted more than once";
    EXPECT_EQ(service->status(), Service::Status::listening);
}

TEST_F(InterpreterOnPulseAudio, AMicrophoneIsCutIntoPhrasesBesideAPlayOnlyHelper) {
    microphone("mic", "one");
    pulse.pactl({"set-default-source", "mic"});
    service->start("mic:default", "en", "ru");
    ASSERT_TRUE(runUntil([&] { return service->status() == Service::Status::listening && service->tap(); }));
    EXPECT_TRUE(service->micRunning());
    EXPECT_TRUE(service->tap()->isRunning());
    heardInPhrases("one");
    EXPECT_EQ(recordings().size(), 1u);
}

TEST_F(InterpreterOnPulseAudio, UnloadingTheMicrophoneInUseRestartsOnTheOtherOrEndsTheRunWithoutOne) {
    const auto first = microphone("mic", "one");
    microphone("other", "two");
    pulse.pactl({"set-default-source", "mic"});
    service->start("mic:default", "en", "ru");
    ASSERT_TRUE(runUntil([&] { return service->status() == Service::Status::listening && recordings().size() == 1; }));
    const auto before = recordings();
    pulse.pactl({"unload-module", first});
    ASSERT_TRUE(runUntil([&] { return recordings().size() == 1 && recordings() != before; }));
    EXPECT_EQ(service->status(), Service::Status::listening);
    EXPECT_TRUE(service->micRunning());

    service->stop();
    const auto only = microphone("single", "one");
    service->start("mic:single", "en", "ru");
    ASSERT_TRUE(runUntil([&] { return service->status() == Service::Status::listening && service->micRunning(); }));
    pulse.pactl({"unload-module", only});
    ASSERT_TRUE(runUntil([&] { return service->status() == Service::Status::error; }));
    ASSERT_TRUE(service->message());
    EXPECT_TRUE(service->message()->starts_with(state->ui().t()("interp.micError", {{"error", ""}})))
        << *service->message();
    EXPECT_TRUE(recordings().empty());
}

// A microphone start that returns after the run moved on to the computer's sound leaves no recording open.
TEST_F(InterpreterOnPulseAudio, AMicrophoneStartOvertakenByTheSystemSourceLeavesNoRecording) {
    microphone("mic", "one");
    pulse.pactl({"set-default-source", "mic"});
    recorder->engineStartForTesting = [&](const std::optional<std::string>&) { heldStart.hold(); };
    service->start("mic:default", "en", "ru");
    ASSERT_TRUE(runUntil([&] { return heldStart.held(); }));
    service->setSource("system");
    ASSERT_TRUE(runUntil([&] { return service->status() == Service::Status::listening; }));
    heldStart.release();
    runUntil([] { return false; }, std::chrono::milliseconds(500));  // time for the held start to end
    EXPECT_FALSE(recorder->running());
    EXPECT_FALSE(service->micRunning());
    EXPECT_TRUE(recordings().empty());
    EXPECT_EQ(service->source(), "system");
}

TEST_F(InterpreterOnPulseAudio, ALocalStartRunsThePooledWhisperServerAndStopHandsItBack) {
    service->recognition().recognizerForTesting = nullptr;
    state->settings().save({{"interpreterProvider", "local"}});
    const WhisperModelManager& models = state->models().whisperModels();
    std::filesystem::create_directories(models.dir());
    std::filesystem::copy_file(modelsDir() / "ggml-tiny-random.bin", models.dir() / models.model().name);
    std::filesystem::copy_file(modelsDir() / "ggml-silero-vad.bin", models.dir() / models.vad().name);
    service->start("system", "en", "ru");
    ASSERT_TRUE(runUntil(
        [&] { return service->status() == Service::Status::listening || service->status() == Service::Status::error; },
        std::chrono::seconds(60)));
    ASSERT_EQ(service->status(), Service::Status::listening) << service->message().value_or("");
    const auto server = std::dynamic_pointer_cast<WhisperServer>(service->server());
    ASSERT_TRUE(server);
    EXPECT_GE(server->threads(), 1);
    EXPECT_LE(server->threads(), EngineThreads::mostThreads());
    EXPECT_TRUE(state->models().whisperPool().inUse());
    service->stop();
    EXPECT_FALSE(state->models().whisperPool().inUse());
    EXPECT_FALSE(service->server());
}

TEST_F(InterpreterOnPulseAudio, ACloudStartMakesTheCloudRecogniserWithTheVoiceActivityHelperAndModel) {
    service->recognition().recognizerForTesting = nullptr;
    state->settings().save({{"interpreterProvider", "cloud"}});
    const WhisperModelManager& models = state->models().whisperModels();
    std::filesystem::create_directories(models.dir());
    std::ofstream(models.dir() / models.vad().name, std::ios::binary)
        << std::string(static_cast<std::size_t>(std::max<std::int64_t>(models.vad().size, 16)), '\0');
    std::shared_ptr<SpeechRecognizer> made;
    service->server.onChange(service.get(), [&] {
        if (service->server()) made = service->server();
    });
    service->start("system", "en", "ru");
    ASSERT_TRUE(runUntil([&] {
        return service->status() == Service::Status::listening || service->status() == Service::Status::error;
    }));
    const auto cloud = std::dynamic_pointer_cast<CloudSpeechRecognizer>(made);
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->vadBinary(), helperDir() / "vadscan");
    EXPECT_EQ(cloud->vadModel(), (models.dir() / models.vad().name).string());
}

}  // namespace
}  // namespace tolvex::test
