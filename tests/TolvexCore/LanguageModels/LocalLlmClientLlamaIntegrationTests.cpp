// The local model client against the real llama-server (built by scripts/setup), started through soloexec on the
// tiny random-weight model. Its answers are gibberish: these tests check that the server takes our requests and
// that its answers are read, not what they say.
#include <gtest/gtest.h>

#include <filesystem>

#include "App/HelperBinaries.hpp"
#include "LanguageModels/LocalLlmClient.hpp"
#include "LanguageModels/LocalLlmServer.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Processes/FreePort.hpp"
#include "support/LocalLlmModels.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

class LocalLlmClientLlamaTest : public ::testing::Test {
protected:
    void SetUp() override {
        HelperBinaries::directory = test::helperDir();
        ASSERT_TRUE(std::filesystem::exists(test::modelsDir() / "tiny-random.gguf")) << "run scripts/setup";
    }

    LocalLlmClient& clientFor(bool instruct) {
        manager = std::make_unique<LocalLlmModelManager>(test::tinyRandomCatalog(instruct), test::modelsDir(),
                                                         HttpConfiguration{}, false);
        client = std::make_unique<LocalLlmClient>([] { return ModelSettings(); }, Prompts({}, {{"fr", "French"}}),
                                                  *manager, server);
        return *client;
    }

    LocalLlmServer server{[] { return std::int64_t{-1}; }, 60s, freePort,
                          [](const LocalLlmModel&) { return EngineDevice::cpu; }};
    std::unique_ptr<LocalLlmModelManager> manager;
    std::unique_ptr<LocalLlmClient> client;
};

TEST_F(LocalLlmClientLlamaTest, APlainModelAnswersAChatRequest) {
    auto& plain = clientFor(false);
    ASSERT_TRUE(plain.isReady());
    EXPECT_NO_THROW(plain.chatCompletion("Be brief.", "Hello", {}, 6, 0.7, RequestPriority::user, {}));
    EXPECT_TRUE(server.isRunning());
    EXPECT_FALSE(server.busy());
}

// Greedy decoding gives the same tokens whether they are streamed or not, so both readers must agree (up to where
// the loop watcher of the streamed one stops it).
TEST_F(LocalLlmClientLlamaTest, AnInstructModelGivesTheSameAnswerStreamedAndWhole) {
    auto& instruct = clientFor(true);
    instruct.warmUp("fr");
    EXPECT_TRUE(server.isRunning());

    const auto whole =
        instruct.completeChecked("Be brief.", "Hello", {{"Hi", "Salut"}}, 6, 0.0, RequestPriority::user, false, false);
    const auto streamed =
        instruct.completeChecked("Be brief.", "Hello", {{"Hi", "Salut"}}, 6, 0.0, RequestPriority::user, true, false);
    if (streamed.looped) {
        // The loop watcher ends the stream early: what it kept is where the whole answer begins.
        EXPECT_TRUE(whole.text.starts_with(streamed.text)) << streamed.text << " | " << whole.text;
    } else {
        EXPECT_EQ(streamed.text, whole.text);
        EXPECT_EQ(streamed.truncated, whole.truncated);
    }
    EXPECT_FALSE(server.busy());
}

}  // namespace
}  // namespace tolvex
