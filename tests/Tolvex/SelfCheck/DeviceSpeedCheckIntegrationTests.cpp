// The device-speed check over an app state whose downloads are the tiny random-weight models that scripts/setup
// made, measured with the real llama-server and whisper-server.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "App/HelperBinaries.hpp"
#include "Files/FileBytes.hpp"
#include "LiveChecks.hpp"
#include "Processes/Subprocess.hpp"
#include "SelfCheck/DeviceSpeedCheck.hpp"
#include "State/AppState.hpp"
#include "State/ModelDiagnostics.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/FreePort.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

// Builds an app state over a patched model catalogue and runs the check on it. A test calls
// makeState before measure, which dereferences the state.
class DeviceSpeedCheckIntegration : public test::AppStateFixture {
protected:
    void SetUp() override { HelperBinaries::directory = test::helperDir(); }
    // The state goes first, so nothing it owns is still working when the helper processes are
    // ended. The directory is static and would otherwise carry over into later tests.
    void TearDown() override {
        state.reset();
        Subprocess::terminateAll();
        HelperBinaries::directory.reset();
    }

    // The state, with the tiny language and speech models downloaded when `downloaded`.
    void makeState(bool downloaded) {
        const fs::path tiny = test::modelsDir();
        // The real resource is parsed and only the entries for the tiny models are replaced, so
        // the rest of the catalogue stays as the app has it.
        auto root = nlohmann::json::parse(readFileBytes(SharedData::resourceFile()));
        auto& llm = root["localLlm"];
        llm["LOCAL_LLM_MODELS"][0]["id"] = "tiny";
        // Sizes are read from the files themselves, so the catalogue agrees with the copies made
        // below even if the models are generated anew with other sizes.
        llm["LOCAL_LLM_MODELS"][0]["files"] = {
            {{"name", "tiny-random.gguf"}, {"bytes", fs::file_size(tiny / "tiny-random.gguf")}}};
        llm["DEFAULT_LOCAL_LLM"] = "tiny";
        for (const auto& [role, name] : {std::pair{"model", "ggml-tiny-random.bin"}, {"vad", "ggml-silero-vad.bin"}}) {
            auto& file = root["dictation"]["WHISPER_FILES"][role];
            file["name"] = name;
            file["size"] = fs::file_size(tiny / name);
        }
        // The local variable hides the fixture's function of the same name, hence the explicit
        // this.
        auto environment = this->environment();
        environment.shared = sharedOf(root);
        environment.models = dir / (downloaded ? "models" : "none");
        if (downloaded) {
            // Both whisper files share one folder, and create_directories accepts that it exists
            // on the second of them. copy_file throws if its target exists, so one test can call
            // makeState(true) only once on the same folder.
            for (const auto& [folder, name] : {std::pair{"llm", "tiny-random.gguf"},
                                               {"whisper", "ggml-tiny-random.bin"},
                                               {"whisper", "ggml-silero-vad.bin"}}) {
                fs::create_directories(*environment.models / folder);
                fs::copy_file(tiny / name, *environment.models / folder / name);
            }
        }
        state = make(std::move(environment));
        // A failure here leaves only makeState; the calling test goes on.
        ASSERT_TRUE(state->settings().save({{"localLlmModel", "tiny"}}));
    }

    // What the check printed for `value`, once it exited with `status`.
    std::string measure(const std::string& value, int status) {
        test::LiveChecks checks;
        DeviceSpeedCheck::run(value, state->models().diagnostics(), state->models().modelDevices(), checks.system);
        // The end is awaited separately, since the check reports it through the system it was
        // given. The output is attached to each failure because it is the only trace of how far
        // the check came.
        EXPECT_TRUE(checks.waitForEnd(std::chrono::seconds(280))) << checks.printed();
        EXPECT_EQ(checks.status(), status) << checks.printed();
        return checks.printed();
    }

    // Loopback requests must pass by a proxy in the environment.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(test::freeLocalPort());
    // The port was just found free, so a request sent to this proxy should fail. Both spellings of
    // no_proxy are unset so that no exemption hides such a request.
    const test::ScopedEnv httpProxy{"http_proxy", proxy}, allProxy{"ALL_PROXY", proxy},
        noProxy{"no_proxy", std::nullopt}, noProxyUpper{"NO_PROXY", std::nullopt};
    std::unique_ptr<test::CountingState> state;
};

// The speech model alone, although the language model is downloaded too: only its target is measured and only its
// automatic device printed.
TEST_F(DeviceSpeedCheckIntegration, TheNamedEngineIsMeasuredAndItsAutomaticDevicePrinted) {
    makeState(true);
    const std::string printed = measure("recognition", 0);
    const std::string speech = state->models().diagnostics().downloaded(ModelEngine::recognition).at(0).id;
    // A result such as "cpu: 1.250 (load 0.4 s, 3 runs)" fits, and so does "failed" in place of
    // the number, so the test does not depend on the tiny model giving a usable speed.
    const std::regex lines("\\[devices\\] measuring recognition/" + speech +
                           "/cpu\n"
                           "\\[devices\\] recognition/" +
                           speech +
                           "/cpu: (\\d+\\.\\d{3}|failed) \\(load \\d+\\.\\d s, \\d+ runs\\)\n"
                           "\\[devices\\] automatic recognition/" +
                           speech +
                           ": cpu\n"
                           "\\[devices\\] done in \\d+ s\n");
    // regex_match must cover the whole output, so one extra line for the language model or another
    // device fails the test.
    EXPECT_TRUE(std::regex_match(printed, lines)) << printed;
    // The outcome must also be stored under its engine, model and device, not just printed.
    EXPECT_TRUE(state->models().deviceSpeeds().of(ModelEngine::recognition, speech, EngineDevice::cpu));
}

TEST_F(DeviceSpeedCheckIntegration, AnEngineWithoutDownloadsOrNothingDownloadedIsNotMeasured) {
    makeState(true);
    // The speech and language models are present, but neither serves this engine, so the list
    // after "measuring " is empty and the exit status is still 0.
    EXPECT_EQ(measure("voice", 0), "[devices] measuring \n[devices] not measured in 0 s\n");
    // Without this the old state would live until the assignment in makeState, and two states
    // would share one folder for a while.
    state.reset();
    makeState(false);
    for (const std::string value : {"", "1", "Translation"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(measure(value, 0), "[devices] measuring \n[devices] not measured in 0 s\n");
    }
}

}  // namespace
}  // namespace tolvex
