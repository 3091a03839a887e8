#pragma once

#include <QCoreApplication>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/RangeFileServer.hpp"

namespace tolvex::test {

using Keys = std::set<std::string>;

// A state whose model files come from a local file server: the shipped local model's id and qualities, and small
// files of their own sizes and digests for it, for the recogniser and for the voice. Measurements wait on a manual
// clock. The saved settings and the main window's opening are recorded.
class WelcomeFlowFixture : public AppStateFixture {
protected:
    const std::string whisperBytes = bytesOf(3000, 'w');
    const std::string vadBytes = bytesOf(700, 'v');
    const std::string modelBytes = bytesOf(5000, 'm');
    const std::string voiceBytes = bytesOf(900, 's');

    WelcomeFlowFixture() {
        sharedRoot();  // names the model's path and id
    }

    // The shipped shared data with the test's model files.
    nlohmann::json sharedRoot() {
        std::ifstream file(SharedData::resourceFile());
        auto root = nlohmann::json::parse(file);
        root["dictation"]["WHISPER_FILES"] = {{"model",
                                               {{"name", "ggml-test.bin"},
                                                {"url", server.url(whisperPath)},
                                                {"size", whisperBytes.size()},
                                                {"sha256", digestOf(whisperBytes)}}},
                                              {"vad",
                                               {{"name", "ggml-vad.bin"},
                                                {"url", server.url(vadPath)},
                                                {"size", vadBytes.size()},
                                                {"sha256", digestOf(vadBytes)}}}};
        auto& models = root["localLlm"]["LOCAL_LLM_MODELS"];
        auto model = models.at(0);
        model["files"] = {{{"name", "model.gguf"}, {"bytes", modelBytes.size()}, {"sha256", digestOf(modelBytes)}}};
        model["approxBytes"] = modelBytes.size();
        models = nlohmann::json::array({model});
        modelPath =
            "/" + model["repo"].get<std::string>() + "/resolve/" + model["revision"].get<std::string>() + "/model.gguf";
        modelId = model["id"].get<std::string>();
        return root;
    }

    AppEnvironment welcomeEnvironment() {
        auto environment = this->environment();
        environment.shared = sharedOf(sharedRoot());
        environment.modelHub = server.url("/");
        environment.voiceFiles = {{"onnx/voice.onnx", static_cast<std::int64_t>(voiceBytes.size()),
                                   digestOf(voiceBytes), std::string(Supertonic::repo),
                                   std::string(Supertonic::revision)}};
        environment.clock = &clock;
        return environment;
    }

    // Serves the three files, each answering `script` first.
    void serveAll(std::vector<FileReply> whisperScript = {}, std::vector<FileReply> modelScript = {}) {
        server.serve(whisperPath, whisperBytes, std::move(whisperScript));
        server.serve(vadPath, vadBytes);
        server.serve(modelPath, modelBytes, std::move(modelScript));
        server.serve(voicePath, voiceBytes);
    }

    // Makes the state unless there is one, and records what it saves and when it opens the main window.
    void makeState() {
        if (!state) state = make(welcomeEnvironment());
        state->settings().onSaved = [this](const Keys& keys) {
            settingsSaved.push_back(keys);
            order.push_back("settingsSaved");
        };
        state->links().mainWindowOpener = [this] { order.push_back("mainWindow"); };
    }

    // Nothing left to download: every status says installed.
    void everythingInstalled() {
        if (!state) state = make(welcomeEnvironment());
        WhisperModelStatus whisper;
        whisper.installed = true;
        state->models().whisperStatus.set(whisper);
        SupertonicStatus voice;
        voice.installed = true;
        state->models().supertonicStatus.set(voice);
        LocalLlmStatus local;
        local.modelId = modelId;
        local.installed = true;
        state->models().localStatus.set({{modelId, local}});
    }

    // Runs the main queue and Qt's events once, so that statuses arrive and new widgets are laid out.
    void settle() {
        main->drain();
        QCoreApplication::processEvents();
        main->drain();
    }

    // Settles until `done` holds; false after 20 s.
    bool pump(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            settle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    RangeFileServer server;
    ManualClock clock;
    std::unique_ptr<CountingState> state;
    std::vector<Keys> settingsSaved;
    std::vector<std::string> order;
    std::string modelPath;
    std::string modelId;
    const std::string whisperPath = "/whisper/ggml-test.bin";
    const std::string vadPath = "/whisper/ggml-vad.bin";
    const std::string voicePath =
        "/" + std::string(Supertonic::repo) + "/resolve/" + std::string(Supertonic::revision) + "/onnx/voice.onnx";
};

}  // namespace tolvex::test
