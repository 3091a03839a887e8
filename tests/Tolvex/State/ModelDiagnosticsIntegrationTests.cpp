// The speed measurement with the real llama-server and whisper-server (built by scripts/setup), started through
// soloexec, on the tiny random-weight models installed as the downloads of a fresh user.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "App/HelperBinaries.hpp"
#include "Files/FileBytes.hpp"
#include "Localization/ModelError.hpp"
#include "Processes/EngineThreads.hpp"
#include "Processes/Subprocess.hpp"
#include "Recognition/RecognitionRun.hpp"
#include "State/AppState.hpp"
#include "State/ModelDiagnostics.hpp"
#include "Tolvex/InterpreterService/InterpreterEndToEnd.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/FreePort.hpp"
#include "support/ProcessWatch.hpp"
#include "support/ProcessorCut.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ModelDiagnosticsIntegration : public test::AppStateFixture {
protected:
    void SetUp() override {
        HelperBinaries::directory = test::helperDir();
        const auto gguf = test::modelsDir() / "tiny-random.gguf";
        const auto whisper = test::modelsDir() / "ggml-tiny-random.bin";
        const auto vad = test::modelsDir() / "ggml-silero-vad.bin";
        for (const auto& file : {gguf, whisper, vad}) ASSERT_TRUE(fs::exists(file)) << "run scripts/setup";

        // The shipped data with the tiny models as the catalogue's files.
        auto root = nlohmann::json::parse(readFileBytes(SharedData::resourceFile()));
        auto& model = root["localLlm"]["LOCAL_LLM_MODELS"][0];
        model["id"] = "tiny";
        model["files"] = {{{"name", "tiny-random.gguf"}, {"bytes", fs::file_size(gguf)}}};
        root["localLlm"]["DEFAULT_LOCAL_LLM"] = "tiny";
        auto& files = root["dictation"]["WHISPER_FILES"];
        files["model"]["name"] = "ggml-tiny-random.bin";
        files["model"]["size"] = fs::file_size(whisper);
        files["vad"]["name"] = "ggml-silero-vad.bin";
        files["vad"]["size"] = fs::file_size(vad);
        auto environment = this->environment();
        environment.shared = sharedOf(root);

        fs::create_directories(*environment.models / "llm");
        fs::create_directories(*environment.models / "whisper");
        fs::copy_file(gguf, *environment.models / "llm" / "tiny-random.gguf");
        fs::copy_file(whisper, *environment.models / "whisper" / "ggml-tiny-random.bin");
        fs::copy_file(vad, *environment.models / "whisper" / "ggml-silero-vad.bin");
        prepared = environment;
        state = make(std::move(environment));
        ASSERT_TRUE(state->settings().save({{"localLlmModel", "tiny"}}));
    }

    void TearDown() override {
        state.reset();
        Subprocess::terminateAll();
    }

    // Loopback requests must pass by a proxy in the environment.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(test::freeLocalPort());
    const test::ScopedEnv httpProxy{"http_proxy", proxy}, allProxy{"ALL_PROXY", proxy},
        noProxy{"no_proxy", std::nullopt}, noProxyUpper{"NO_PROXY", std::nullopt};
    AppEnvironment prepared;  // what the state was made with
    std::unique_ptr<test::CountingState> state;
};

// The random weights never finish a translation (every answer loops or is cut off, which the client gives up on), so
// the target ends as a failed record, made after its own llama-server started and stopped.
TEST_F(ModelDiagnosticsIntegration, TheDownloadedLanguageModelIsMeasuredInAServerOfItsOwn) {
    auto& diagnostics = state->models().diagnostics();
    fs::remove(state->models().whisperModels().modelPath());
    WhisperModelStatus missing;
    state->models().whisperStatus.set(missing);
    ASSERT_EQ(
        diagnostics.allDownloadedTargets(),
        (std::vector<DiagnosticsTarget>{{ModelEngine::translation, "tiny", "Translation model", EngineDevice::cpu}}));

    diagnostics.measureAfterDownloads(100ms);
    const auto limit = std::chrono::steady_clock::now() + 200s;
    while (diagnostics.afterDownloads() != ModelDiagnostics::AfterDownloads::done &&
           std::chrono::steady_clock::now() < limit) {
        main->drain();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(diagnostics.afterDownloads(), ModelDiagnostics::AfterDownloads::done);
    const auto translated = state->models().deviceSpeeds().of(ModelEngine::translation, "tiny", EngineDevice::cpu);
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->appVersion, TOLVEX_VERSION);
    EXPECT_FALSE(state->models().translator().localServer().isRunning());
    EXPECT_FALSE(diagnostics.busy());
}

// The voice model of the test graphs, as downloaded: the app's own voice server stops before the check starts a
// server of its own, and the figure lands in device-speed.json.
TEST_F(ModelDiagnosticsIntegration, TheVoiceModelIsMeasuredOnceTheAppsVoiceServerStopped) {
    auto environment = prepared;
    environment.voiceFiles = test::testVoiceModel(*environment.models);
    state.reset();
    state = make(std::move(environment));
    auto& diagnostics = state->models().diagnostics();
    const auto targets = diagnostics.targets(diagnostics.downloaded(ModelEngine::voice));
    ASSERT_EQ(targets, (std::vector<DiagnosticsTarget>{
                           {ModelEngine::voice, std::string(Supertonic::modelId), "Voice model", EngineDevice::cpu}}));
    state->models().supertonic().start(Supertonic::Device::cpu);
    ASSERT_TRUE(state->models().supertonic().isRunning());

    std::optional<bool> measured;
    diagnostics.measure(targets, [&](bool value) { measured = value; });
    const auto limit = std::chrono::steady_clock::now() + 200s;
    while (!measured && std::chrono::steady_clock::now() < limit) {
        main->drain();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(measured);
    EXPECT_TRUE(*measured);
    EXPECT_FALSE(state->models().supertonic().isRunning());
    const auto spoken = DeviceSpeedStore(dir / "device-speed.json")
                            .of(ModelEngine::voice, std::string(Supertonic::modelId), EngineDevice::cpu);
    ASSERT_TRUE(spoken);
    EXPECT_FALSE(spoken->failed);
    EXPECT_GT(spoken->figure, 0);
    EXPECT_EQ(spoken->runs, 5);
    EXPECT_TRUE(test::waitFor([] { return test::runningChildren().empty(); }));
}

// The opening and closing of the run's own server; the transcribing units are the app's.
TEST_F(ModelDiagnosticsIntegration, TheRecognitionRunStartsAServerOfItsOwnForTheSpeechSample) {
    auto run = RecognitionRun::open(EngineDevice::cpu, state->models().whisperModels().modelPath(),
                                    state->models().whisperModels().vadPath());
    EXPECT_FALSE(run->server().gpu());
    EXPECT_NEAR(run->scale(), 10 / 4.317875, 0.01);
    run->close();
    EXPECT_THROW(RecognitionRun::open(EngineDevice::cpu, state->models().whisperModels().modelPath(),
                                      state->models().whisperModels().vadPath(), {}, test::sourceDir() / "README.md"),
                 ModelError);
}

// The run's server has the threads that recognition's servers get for the processors the app may run on, not for
// all those online: on two of them it would otherwise crowd them with a thread for each processor online.
TEST_F(ModelDiagnosticsIntegration, TheRecognitionRunsServerHasTheThreadsOfTheProcessorsTheAppMayRunOn) {
    const test::ProcessorCut two(2);
    auto run = RecognitionRun::open(EngineDevice::cpu, state->models().whisperModels().modelPath(),
                                    state->models().whisperModels().vadPath());
    const int threads = run->server().threads();
    EXPECT_EQ(threads, EngineThreads::countFor(two.count(), EngineThreads::physicalCores(two.processors())));
    // The process itself runs with them: the one of this test's own model file.
    const std::string model = " -m " + state->models().whisperModels().modelPath() + " ";
    bool found = false;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string cmdline = test::readFile(entry.path() / "cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (!cmdline.starts_with((test::helperDir() / "whisper-server").string()) ||
            cmdline.find(model) == std::string::npos)
            continue;
        found = true;
        EXPECT_NE(cmdline.find(" -t " + std::to_string(threads) + " "), std::string::npos) << cmdline;
    }
    EXPECT_TRUE(found);
    run->close();
}

}  // namespace
}  // namespace tolvex
