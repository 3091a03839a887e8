/*
 * Starts the llama-server helper with an API key and checks over HTTP that requests lacking the
 * key get 401, while requests carrying it get a normal answer. The fixture launches a new server
 * for each test and waits until it is healthy before the test body runs. Both tests go through
 * send(), which picks GET or POST and attaches the fixed chat body to posts, so they differ just
 * in path, headers and expected answer.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/LocalServer.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

constexpr const char* apiKey = "k-3f9c2a";

// The 4 in max_tokens is also the bound that AnswersWithTheKey checks against completion_tokens:
// change both together.
const std::string chatRequest =
    R"({"messages":[{"role":"user","content":"Say hello."}],"max_tokens":4,"temperature":0})";

class LlamaServerTests : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // `server` without checking that it holds a value.
        ASSERT_TRUE(std::filesystem::exists(model)) << model << " is missing: run scripts/setup";
        server.emplace(helperDir() / "llama-server",
                       std::vector<std::string>{"-m", model.string(), "--api-key", apiKey, "--no-webui"},
                       dir / "llama-server.log");
        ASSERT_TRUE(server->waitUntilHealthy(std::chrono::seconds(60)));
    }

    httplib::Result send(const std::string& method, const std::string& path, const httplib::Headers& headers) {
        auto http = server->client();
        return method == "GET" ? http.Get(path, headers) : http.Post(path, headers, chatRequest, "application/json");
    }

    const std::filesystem::path model = modelsDir() / "tiny-random.gguf";
    TempDir dir;
    // Declared after dir and so destroyed before it: the server object is gone by the time the
    // directory for its log goes.
    std::optional<LocalServer> server;
};

TEST_F(LlamaServerTests, RefusesRequestsWithoutTheRightKey) {
    const std::vector<httplib::Headers> wrongCredentials{
        {},
        {{"Authorization", "Bearer wrong-key"}},
        {{"Authorization", "Bearer"}},
    };
    for (const auto& [method, path] : {std::pair{"GET", "/v1/models"}, std::pair{"POST", "/v1/chat/completions"}}) {
        for (const auto& headers : wrongCredentials) {
            const auto result = send(method, path, headers);
            // The result is false when no HTTP response came at all; reading the status through it
            // needs this check first.
            ASSERT_TRUE(result) << httplib::to_string(result.error());
            EXPECT_EQ(result->status, 401) << method << " " << path << " with " << headers.size() << " header(s)";
        }
    }
}

TEST_F(LlamaServerTests, AnswersWithTheKey) {
    const httplib::Headers authorised{{"Authorization", std::string("Bearer ") + apiKey}};

    const auto models = send("GET", "/v1/models", authorised);
    ASSERT_TRUE(models) << httplib::to_string(models.error());
    EXPECT_EQ(models->status, 200) << models->body;

    const auto chat = send("POST", "/v1/chat/completions", authorised);
    ASSERT_TRUE(chat) << httplib::to_string(chat.error());
    ASSERT_EQ(chat->status, 200) << chat->body << "\n" << server->logTail();
    // With exceptions turned off, invalid JSON gives a discarded value, which is not an object and
    // fails the next check with the raw body in the message.
    const auto body = nlohmann::json::parse(chat->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << chat->body;
    ASSERT_TRUE(body.contains("choices") && !body.at("choices").empty()) << chat->body;
    EXPECT_TRUE(body.at("choices").at(0).at("message").at("content").is_string()) << chat->body;
    EXPECT_LE(body.at("usage").at("completion_tokens").get<int>(), 4) << chat->body;
}

}  // namespace
}  // namespace tolvex::test
