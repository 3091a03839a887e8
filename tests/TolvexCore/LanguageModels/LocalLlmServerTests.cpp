// The llama-server manager without a running server: its command lines, its key and the failures before a
// process runs. Starts, reuse and idle stops are in LocalLlmServerIntegrationTests.cpp.
#include <gtest/gtest.h>

#include <system_error>

#include "LanguageModels/LocalLlmServer.hpp"
#include "Localization/ModelError.hpp"
#include "Processes/EngineThreads.hpp"
#include "Text/Regex.hpp"

namespace tolvex {
namespace {

using Args = std::vector<std::string>;

LocalLlmModel modelWith(bool instruct) {
    LocalLlmModel model;
    model.id = "m";
    model.instruct = instruct;
    return model;
}

TEST(LocalLlmServer, ArgumentsFollowTheDeviceTheInstructFlagAndTheThreads) {
    const Args common{"-m",   "/models/a b.gguf", "--host",     "127.0.0.1", "--port", "41234",           "-c",
                      "8192", "--no-webui",       "--no-slots", "--threads", "3",      "--threads-batch", "3"};
    auto with = [&common](Args tail) {
        Args all = common;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const struct {
        EngineDevice device;
        bool instruct;
        Args expected;
    } cases[]{
        {EngineDevice::gpu, false, with({"-ngl", "99"})},
        {EngineDevice::gpu, true, with({"-ngl", "99", "--reasoning", "off"})},
        {EngineDevice::cpu, false, with({"-ngl", "0", "--device", "none"})},
        {EngineDevice::cpu, true, with({"-ngl", "0", "--device", "none", "--reasoning", "off"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalLlmServer::arguments("/models/a b.gguf", 41234, c.device, c.instruct, 3), c.expected)
            << (c.device == EngineDevice::gpu ? "gpu" : "cpu") << " instruct " << c.instruct;
}

TEST(LocalLlmServer, KeyIsTwoRandomUuidsAndDiffersPerManager) {
    auto make = [] {
        return std::make_unique<LocalLlmServer>([] { return -1; }, std::chrono::seconds(60), [] { return 1; },
                                                [](const LocalLlmModel&) { return EngineDevice::cpu; });
    };
    const auto first = make();
    const auto second = make();
    const text::Regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    ASSERT_EQ(first->apiKey().size(), 72u);
    EXPECT_TRUE(uuid.matches(first->apiKey().substr(0, 36)));
    EXPECT_TRUE(uuid.matches(first->apiKey().substr(36)));
    EXPECT_NE(first->apiKey(), second->apiKey());
    EXPECT_NE(first->apiKey().substr(0, 36), first->apiKey().substr(36));
}

// A manager whose launcher records the command and hands back a program that cannot be started.
class LocalLlmLaunchTest : public ::testing::Test {
protected:
    std::unique_ptr<LocalLlmServer> make(std::optional<std::filesystem::path> program) {
        return std::make_unique<LocalLlmServer>(
            [] { return -1; }, std::chrono::seconds(60), [this] { return 40000 + ++picks_; },
            [this](const LocalLlmModel& model) {
                asked_.push_back(model.id);
                return device_;
            },
            [] { return LocalLlmServer::Environment{}; }, [program] { return program; },
            [this](const std::filesystem::path& executable, const Args& args) {
                launched_.push_back(args);
                launched_.back().insert(launched_.back().begin(), executable.string());
                return Subprocess::Command{"/nonexistent/llama-server", args};
            });
    }

    int picks_ = 0;
    EngineDevice device_ = EngineDevice::gpu;
    std::vector<std::string> asked_;
    std::vector<Args> launched_;
};

TEST_F(LocalLlmLaunchTest, MissingProgramStartsNothing) {
    auto server = make(std::nullopt);
    try {
        server->ensureRunning(modelWith(false), "/models/a.gguf");
        FAIL() << "started";
    } catch (const ModelError& error) {
        EXPECT_EQ(error.key(), "err.helperMissing");
        EXPECT_EQ(error.params(), (TextParams{{"name", "llama-server"}}));
        EXPECT_EQ(error.text(), "");
        EXPECT_FALSE(error.transient());
    }
    EXPECT_TRUE(launched_.empty());
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(server->runningDevice(), std::nullopt);
}

TEST_F(LocalLlmLaunchTest, LaunchFailureIsThrownUnchangedAndTheNextCallStartsAfresh) {
    auto server = make("/helpers/llama-server");
    device_ = EngineDevice::cpu;
    EXPECT_THROW(server->ensureRunning(modelWith(true), "/models/a.gguf"), std::system_error);
    EXPECT_FALSE(server->isRunning());
    EXPECT_THROW(server->ensureRunning(modelWith(true), "/models/a.gguf"), std::system_error);
    ASSERT_EQ(launched_.size(), 2u);
    // The last start's count, as the server gives it.
    const int threads = server->threads();
    EXPECT_GE(threads, 1);
    EXPECT_LE(threads, EngineThreads::mostThreads());
    Args expected = LocalLlmServer::arguments("/models/a.gguf", 40002, EngineDevice::cpu, true, threads);
    expected.insert(expected.begin(), "/helpers/llama-server");
    EXPECT_EQ(launched_[1], expected);
    EXPECT_EQ(launched_[0][6], "40001");  // the new start took a new port
    EXPECT_EQ(asked_, (std::vector<std::string>{"m", "m"}));
}

TEST(LocalLlmServer, EndMoreOftenThanBeginLeavesNothingInFlight) {
    LocalLlmServer server([] { return -1; }, std::chrono::seconds(60), [] { return 1; },
                          [](const LocalLlmModel&) { return EngineDevice::cpu; });
    EXPECT_FALSE(server.busy());
    server.begin();
    server.begin();
    EXPECT_TRUE(server.busy());
    server.end();
    EXPECT_TRUE(server.busy());
    server.end();
    EXPECT_FALSE(server.busy());
    server.end();
    server.begin();
    EXPECT_TRUE(server.busy());  // one begin after the extra end counts again
    server.end();
    EXPECT_FALSE(server.busy());
}

}  // namespace
}  // namespace tolvex
