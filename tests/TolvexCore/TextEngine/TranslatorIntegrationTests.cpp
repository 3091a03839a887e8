// The translator against a stand-in cloud on a local port and the real llama-server (built by scripts/setup) on the
// tiny random-weight model, started through soloexec.
#include <gtest/gtest.h>

#include "App/HelperBinaries.hpp"
#include "Cloud/CloudAccess.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Settings/MemorySecrets.hpp"
#include "Settings/SettingsStore.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "support/FakeChatServer.hpp"
#include "support/FreePort.hpp"
#include "support/LocalLlmModels.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

class TranslatorIntegrationTest : public testing::Test {
protected:
    void SetUp() override {
        HelperBinaries::directory = test::helperDir();
        ASSERT_TRUE(std::filesystem::exists(test::modelsDir() / "tiny-random.gguf")) << "run scripts/setup";
        models = std::make_unique<LocalLlmModelManager>(test::tinyRandomCatalog(), test::modelsDir(),
                                                        HttpConfiguration{}, false);
        translator = std::make_unique<Translator>(test::sharedDataWith(json::object()), store, models.get(),
                                                  [](const LocalLlmModel&) { return EngineDevice::cpu; });
    }

    void TearDown() override { CloudAccess::set("", std::nullopt); }

    using json = nlohmann::json;
    // Every request of these tests would fail if it went to this proxy: the local servers are reached directly.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(test::freeLocalPort());
    const test::ScopedEnv httpProxy{"http_proxy", proxy}, httpsProxy{"https_proxy", proxy},
        allProxy{"ALL_PROXY", proxy}, noProxy{"no_proxy", std::nullopt}, noProxyUpper{"NO_PROXY", std::nullopt};
    test::TempDir folder;
    SettingsStore store{
        folder / "config.json", {}, std::make_shared<MemorySecrets>(), std::make_shared<MemorySecrets>()};
    std::unique_ptr<LocalLlmModelManager> models;
    std::unique_ptr<Translator> translator;
};

TEST_F(TranslatorIntegrationTest, ConnectionCheckReachesTheCloudAndNeverThrows) {
    test::FakeChatServer cloud{"/model/v1"};
    store.save({{"apiProvider", "cloud"}});
    CloudAccess::set(cloud.rootUrl(), "pass");
    EXPECT_TRUE(translator->checkConnection());
    EXPECT_TRUE(translator->checkConnection("cloud"));
    cloud.setModels(401, R"({"error": "no"})");
    EXPECT_FALSE(translator->checkConnection("cloud"));

    CloudAccess::set("http://127.0.0.1:" + std::to_string(test::freeLocalPort()), "pass");
    bool reached = true;
    EXPECT_NO_THROW(reached = translator->checkConnection());
    EXPECT_FALSE(reached);
}

// Asks the local model for a short answer. The tiny model's words are random, so its server may refuse to pass
// them on (a 500 of its own, which llama-server gives for an answer its chat format cannot read): either way the
// request reached a running server.
void askLocal(ModelClient& local) {
    try {
        local.chatCompletion("Be brief.", "Hello", {}, 4, 0.0, RequestPriority::user, {});
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.localHttp") << error.message();
        EXPECT_EQ(error.params().at("status"), "500") << error.message();
    }
}

TEST_F(TranslatorIntegrationTest, ShutdownStopsTheLocalServerAndTheNextRequestStartsIt) {
    store.save({{"localLlmModel", "tiny"}});
    ASSERT_EQ(translator->mainProvider(), "local");
    ModelClient& local = translator->client();
    askLocal(local);
    LocalLlmServer& server = translator->local().server();
    EXPECT_TRUE(server.isRunning());

    translator->shutdown();
    EXPECT_FALSE(server.isRunning());

    askLocal(local);
    EXPECT_TRUE(server.isRunning());
    translator->shutdown();
    EXPECT_FALSE(server.isRunning());
}

}  // namespace
}  // namespace tolvex
