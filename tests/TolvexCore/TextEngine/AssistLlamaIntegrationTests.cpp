// The assist engine and the grammar job through the translator's own local client against the real llama-server
// (built by scripts/setup) on the tiny random-weight model, started through soloexec. Its answers are gibberish: these
// tests check that every kind of request is taken by the server and that the guards take whatever comes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "App/HelperBinaries.hpp"
#include "Concurrency/ManualClock.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Settings/MemorySecrets.hpp"
#include "Settings/SettingsStore.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/PromptSettings.hpp"
#include "TextEngine/TextAssist.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "support/FreePort.hpp"
#include "support/LocalLlmModels.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// The server's 500 for output that its chat parser cannot read.
bool isServerOutputRefusal(std::string_view message) {
    return message.starts_with("The local model answered with an error (500)") &&
           message.find("does not match the expected") != std::string_view::npos;
}

const std::string spoken = "we met at the station and then walked along the river to the old bridge";

class AssistLlama : public testing::Test {
protected:
    void SetUp() override {
        HelperBinaries::directory = test::helperDir();
        ASSERT_TRUE(std::filesystem::exists(test::modelsDir() / "tiny-random.gguf")) << "run scripts/setup";
        settings.save({{"localLlmModel", "tiny"}});
    }

    void TearDown() override {
        if (translator) translator->shutdown();
    }

    void open(bool instruct) {
        models = std::make_unique<LocalLlmModelManager>(test::tinyRandomCatalog(instruct), test::modelsDir(),
                                                        HttpConfiguration{}, false);
        translator = std::make_unique<Translator>(SharedData(SharedData::resourceFile()), settings, models.get(),
                                                  [](const LocalLlmModel&) { return EngineDevice::cpu; });
        engine = std::make_unique<AssistEngine>(*translator, clock);
        engine->setOnStatusChange([this](const AssistStatus& status) {
            if (const auto* error = std::get_if<AssistStatus::Error>(&status.value)) {
                const std::lock_guard held(errorsMutex);
                errors += error->message + "\n";
            }
        });
    }

    std::string errorsSoFar() {
        const std::lock_guard held(errorsMutex);
        return errors;
    }

    std::optional<std::string> clean() {
        return engine
            ->cleanDictation(spoken, PromptSettings::dictation("local", translator->shared()), std::nullopt, "en",
                             {"Tolvex"}, "Keep it short.", {})
            .text;
    }

    bool serverRuns() { return translator->local().server().isRunning(); }

    // Loopback requests must pass by a proxy in the environment.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(test::freeLocalPort());
    const test::ScopedEnv httpProxy{"http_proxy", proxy}, allProxy{"ALL_PROXY", proxy},
        noProxy{"no_proxy", std::nullopt}, noProxyUpper{"NO_PROXY", std::nullopt};

    test::TempDir folder;
    SettingsStore settings{
        folder / "config.json", {}, std::make_shared<MemorySecrets>(), std::make_shared<MemorySecrets>()};
    ManualClock clock;
    std::unique_ptr<LocalLlmModelManager> models;
    std::unique_ptr<Translator> translator;
    std::unique_ptr<AssistEngine> engine;
    std::mutex errorsMutex;
    std::string errors;  // every error status, one a line
};

// One test for all of it: a second server starting beside this one would slow both down.
TEST_F(AssistLlama, AnInstructModelTakesEveryKindOfRequestAndTheGuardsTakeWhateverComes) {
    open(true);
    ASSERT_EQ(translator->dictationProvider(), "local");
    ASSERT_EQ(translator->assistProvider(), "local");

    // Clean-up and proofreading decode greedily, so their gibberish is the same at every run.
    const auto cleaned = clean();
    if (cleaned) {
        EXPECT_TRUE(TextAssist::normalizeDictationCleanup(spoken, *cleaned)) << *cleaned;
    }
    EXPECT_TRUE(serverRuns());
    const auto corrected = engine->proofread("i recieve it yesterday", "", RequestPriority::user, true, "local", {});
    if (corrected) {
        EXPECT_NE(*corrected, "i recieve it yesterday");
    }
    // The random weights may run to the token cap: the only failure allowed is that cut-off answer.
    const std::string cutOff = ModelError::keyed("err.answerCutOff").message();
    std::string others = errorsSoFar();
    for (std::size_t at; (at = others.find(cutOff + "\n")) != std::string::npos;) others.erase(at, cutOff.size() + 1);
    EXPECT_EQ(others, "");
    EXPECT_TRUE(engine->status() == AssistStatus::ok() || engine->status() == AssistStatus::error(cutOff));

    // Completion samples at 0.2. The random weights then now and again yield bytes that are no UTF-8, which the
    // server's own reading of its output refuses with a 500; any other refusal would be ours.
    engine->complete("I hope you are ", "", true, {});
    const auto status = engine->status();
    if (const auto* error = std::get_if<AssistStatus::Error>(&status.value)) {
        EXPECT_TRUE(isServerOutputRefusal(error->message)) << error->message;
    }

    try {
        translator->fixGrammar("i recieve it yesterday and we was happy about it.");
    } catch (const ModelError& error) {
        // Run to the token cap, the halves are cut off too: a text this short is not asked to be shorter. The
        // grammar job samples at 0.2 as well.
        if (error.key() != "err.answerCutOff") {
            EXPECT_TRUE(isServerOutputRefusal(error.what())) << error.what();
        }
    }
}

TEST_F(AssistLlama, AModelThatFollowsNoInstructionsIsNeverAskedToCleanOrCorrect) {
    open(false);
    EXPECT_EQ(clean(), std::nullopt);
    try {
        translator->fixGrammar("i recieve it yesterday.");
        ADD_FAILURE() << "no failure";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.localNotInstruct");
    }
    EXPECT_FALSE(serverRuns());
    EXPECT_EQ(engine->failures(), 0);
}

}  // namespace
}  // namespace tolvex
