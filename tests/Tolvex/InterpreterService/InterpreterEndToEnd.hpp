#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Audio/AudioRecorder.hpp"
#include "Cloud/CloudAccess.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Net/HTTP.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/FakeChatServer.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/ScriptedHttpServer.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// The small voice model folder that scripts/setup makes, in place in a models folder, and its file list.
inline std::vector<SupertonicFile> testVoiceModel(const std::filesystem::path& models) {
    const auto made = testGraphsDir() / "voice";
    std::filesystem::create_directories(models);
    std::filesystem::remove(models / Supertonic::modelId);  // an empty folder made by an earlier state
    std::filesystem::create_directory_symlink(made / "supertonic-3", models / Supertonic::modelId);
    std::vector<SupertonicFile> files;
    for (const auto& file : nlohmann::json::parse(readFile(made / "supertonic-3.files.json")))
        files.push_back({file["name"], file["bytes"], file["sha256"], std::string(Supertonic::repo),
                         std::string(Supertonic::revision)});
    return files;
}

// A spoken sentence: the words espeak-ng says, the text the recogniser answers for them and its translation.
struct SpokenSentence {
    std::string words;
    std::string translation;
};

// The interpreter in real time on a private sound server, with the real helpers of the build except
// "whisper-server": that one is the forwarder to a recogniser inside the test, which answers the scripted sentences
// in order. The interpreter's cloud provider is FakeChatServer, which translates each scripted sentence it is asked
// for.
class InterpreterEndToEnd : public AppStateFixture {
protected:
    explicit InterpreterEndToEnd(std::vector<SpokenSentence> script) : script_(std::move(script)) {
        linkHelpers();
        recognition_.on("GET", "/", ScriptedHttpServer::reply(200, "ok"));
        recognition_.on("POST", "/inference", [this](const httplib::Request&, httplib::Response& response) {
            const auto arrived = std::chrono::system_clock::now();
            std::lock_guard lock(mutex_);
            const std::size_t at = recognitions_++;
            response.set_content(at < script_.size() ? script_[at].words + "\n" : "\n", "text/plain");
            recognitionTimes_.push_back({arrived, std::chrono::system_clock::now()});
        });
        writeForwardingProgram(helpers_ / "whisper-server", recognition_.port());
        cloud.respond([this](const nlohmann::json& body) {
            const auto arrived = std::chrono::system_clock::now();
            auto answer = translate(body);
            std::lock_guard lock(mutex_);
            translationTimes_.push_back({arrived, std::chrono::system_clock::now()});
            return answer;
        });
        installRecognitionModel();
    }
    ~InterpreterEndToEnd() override {
        if (service) service->stop();
        service.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();
        HelperBinaries::directory.reset();
    }

    // A state with `settings` and a service over the real microphone recorder; with `voice`, the state's voice
    // models are the test voice model.
    void build(const SettingsMap& settings, bool voice = false) {
        auto environment = this->environment();
        if (voice) environment.voiceFiles = testVoiceModel(dir / "models");
        state = make(std::move(environment));
        state->settings().store().save(settings);
        CloudAccess::set(cloud.rootUrl(), "pass");  // after the state, which sets the access it finds
        service = std::make_unique<InterpreterService>(state->ui(), state->settings(), state->models(),
                                                       state->records(), state->shared(), state->links(), recorder);
    }

    // One turn of the main thread while the test waits: the manual main queue's jobs. A test on Qt's main queue
    // serves Qt's loop instead.
    virtual void serve() { main->drain(); }

    // Between two turns of the main thread. A turn that itself waits for the loop's events needs no rest.
    virtual void rest() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

    // Serves the main thread until `done` holds or `limit` has passed; answers `done()`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            serve();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            rest();
        }
    }

    // The scripted sentences spoken by espeak-ng into WAV files.
    std::vector<std::filesystem::path> spoken() {
        std::vector<std::filesystem::path> files;
        for (const auto& sentence : script_) {
            files.push_back(dir / ("sentence-" + std::to_string(files.size() + 1) + ".wav"));
            ChildProcess espeak("espeak-ng", {"-v", "en", "-w", files.back().string(), sentence.words});
            EXPECT_EQ(espeak.wait(), 0);
        }
        return files;
    }

    // Plays the files one after another on `sink`, `apart` seconds between them; runs the main queue meanwhile.
    // A player that could not play (it says why) is started once more: what the tests look at is what the
    // interpreter makes of the sound, not the player.
    bool playApart(const std::vector<std::filesystem::path>& files, const std::string& sink, double apart) {
        for (std::size_t at = 0; at < files.size(); ++at) {
            if (at > 0) runUntil([] { return false; }, std::chrono::milliseconds(static_cast<int>(apart * 1000)));
            if (!play(files[at], sink) && !play(files[at], sink)) return false;
        }
        return true;
    }

    // Plays `file` on `sink` with paplay; false, with what it printed, when it did not play to the end.
    bool play(const std::filesystem::path& file, const std::string& sink) {
        const auto log = dir / ("paplay-" + std::to_string(++plays_) + ".log");
        ChildProcess player("paplay", {"--device=" + sink, file.string()}, {.output = log});
        if (!runUntil([&] { return !player.running(); }, std::chrono::seconds(60))) {
            ADD_FAILURE() << "paplay did not end: " << readFile(log);
            return false;
        }
        const int status = player.wait();
        if (status != 0) std::cerr << "paplay ended with " << status << ": " << readFile(log) << std::endl;
        return status == 0;
    }

    // How many recognitions the stand-in answered.
    std::size_t recognitions() const {
        std::lock_guard lock(mutex_);
        return recognitions_;
    }

    // Until `count` sentences are done and nothing is left to say.
    bool allSaid(std::size_t count) {
        return runUntil(
            [&] {
                return done().size() == count && !service->working() && !service->speech().working() &&
                       !service->speech().speaking();
            },
            std::chrono::seconds(90));
    }

    // When a stand-in began and ended handling one request, on the wall clock of the service's dates.
    struct Handling {
        std::chrono::system_clock::time_point arrived;
        std::chrono::system_clock::time_point answered;
    };

    // The recogniser's and the translator's handlings, in the order they ended.
    std::vector<Handling> recognitionTimes() const {
        std::lock_guard lock(mutex_);
        return recognitionTimes_;
    }
    std::vector<Handling> translationTimes() const {
        std::lock_guard lock(mutex_);
        return translationTimes_;
    }

    // The finished sentences of the run, as source and translation.
    std::vector<std::pair<std::string, std::string>> done() const {
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& sentence : service->sentences())
            if (sentence.done) found.emplace_back(sentence.source, sentence.translation);
        return found;
    }

    PulseAudioFixture pulse;
    FakeChatServer cloud{"/model/v1"};
    std::shared_ptr<MicrophoneCapture> recorder = std::make_shared<AudioRecorder>();
    std::unique_ptr<CountingState> state;
    std::unique_ptr<InterpreterService> service;

private:
    // The build's helpers, each linked into a folder of the test's own.
    void linkHelpers() {
        std::filesystem::create_directories(helpers_);
        for (const auto& entry : std::filesystem::directory_iterator(helperDir()))
            if (entry.path().filename() != "whisper-server")
                std::filesystem::create_symlink(entry.path(), helpers_ / entry.path().filename());
        HelperBinaries::directory = helpers_;
    }

    // Model files of the right names: the forwarder never reads them.
    void installRecognitionModel() {
        state = make();
        const WhisperModelManager& manager = state->models().whisperModels();
        std::filesystem::create_directories(manager.dir());
        for (const auto& file : {manager.model(), manager.vad()})
            std::ofstream(manager.dir() / file.name, std::ios::binary) << "model";
        state.reset();
    }

    // The translation of every scripted sentence in the speech to translate, each finished.
    FakeChatServer::Answer translate(const nlohmann::json& body) {
        const std::string request = body["messages"].back()["content"].get<std::string>();
        const auto from = request.find("Speech to translate: ");
        const std::string speech =
            from == std::string::npos ? "" : request.substr(from, request.find('\n', from) - from);
        auto sentences = nlohmann::json::array();
        for (const auto& sentence : script_)
            if (speech.find(sentence.words) != std::string::npos)
                sentences.push_back(
                    {{"source", sentence.words}, {"translation", sentence.translation}, {"done", true}});
        return FakeChatServer::Answer::text({nlohmann::json{{"sentences", sentences}}.dump()});
    }

    const std::vector<SpokenSentence> script_;
    int plays_ = 0;
    const std::filesystem::path helpers_ = dir / "helpers";
    ScriptedHttpServer recognition_;
    mutable std::mutex mutex_;
    std::size_t recognitions_ = 0;            // guarded by mutex_
    std::vector<Handling> recognitionTimes_;  // guarded by mutex_
    std::vector<Handling> translationTimes_;  // guarded by mutex_
};

}  // namespace tolvex::test
