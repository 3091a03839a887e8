#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Net/ThinkingOff.hpp"

namespace tolvex {
namespace {

using json = nlohmann::json;

TEST(ThinkingOffVariants, FollowTheServiceAndModel) {
    const json none = {{"reasoning_effort", "none"}}, minimal = {{"reasoning_effort", "minimal"}},
               low = {{"reasoning_effort", "low"}}, plain = json::object();
    const json throughput = {{"sort", "throughput"}};
    const std::vector<json> openRouter = {
        {{"reasoning", {{"effort", "none"}}}, {"provider", throughput}},
        {{"reasoning", {{"effort", "minimal"}}}, {"provider", throughput}},
        {{"reasoning", {{"effort", "low"}}}, {"provider", throughput}},
        {{"provider", throughput}},
    };
    const std::vector<json> glm = {{{"thinking", {{"type", "disabled"}}}}, plain};
    const std::string gemini = "https://generativelanguage.googleapis.com/v1beta/openai/";
    const std::string openAI = "https://api.openai.com/v1";
    const struct {
        ThinkingKind kind;
        std::string baseUrl;
        std::string model;
        std::vector<json> variants;
    } cases[] = {
        {ThinkingKind::ollama, "http://127.0.0.1:11434", "gpt-oss:20b", {{{"think", "low"}}, plain}},
        {ThinkingKind::ollama, "http://127.0.0.1:11434", "qwen3:8b", {{{"think", false}}, plain}},
        {ThinkingKind::ollama, "https://openrouter.ai/api/v1", "GPT-OSS-120B", {{{"think", "low"}}, plain}},
        {ThinkingKind::openai, "https://openrouter.ai/api/v1", "openai/gpt-oss-120b", openRouter},
        {ThinkingKind::openai, gemini, "gemini-2.5-flash", {none, plain}},
        {ThinkingKind::openai, gemini, "gemini-2.5-flash-lite", {none, plain}},
        {ThinkingKind::openai, gemini, "gemini-2.5-pro", {minimal, low, plain}},
        {ThinkingKind::openai, gemini, "gemini-2.0-flash", {minimal, low, plain}},
        {ThinkingKind::openai, "https://open.bigmodel.cn/api/paas/v4", "glm-4.5", glm},
        {ThinkingKind::openai, "https://api.z.ai/api/paas/v4", "glm-4.6", glm},
        {ThinkingKind::openai, openAI, "gpt-5-mini", {none, minimal, low, plain}},
        {ThinkingKind::openai, openAI, "o3", {none, minimal, low, plain}},
        {ThinkingKind::openai, "HTTPS://API.OPENAI.COM/v1", "O4-MINI", {none, minimal, low, plain}},
        {ThinkingKind::openai, openAI, "gpt-4o", {plain}},
        {ThinkingKind::openai, openAI, "omni-moderation-latest", {plain}},
        {ThinkingKind::openai, "https://api.deepseek.com", "deepseek-reasoner", {plain}},
        {ThinkingKind::openai, "http://127.0.0.1:8080/v1", "GPT-OSS-120B", {low, plain}},
        {ThinkingKind::openai, "https://api.example.com/v1", "GLM-4.5", {low, plain}},
        {ThinkingKind::openai, "https://api.example.com/v1", "my-glm-4.5", {none, plain}},
        {ThinkingKind::openai, "http://127.0.0.1:8080/v1", "qwen3-8b", {none, plain}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(thinkingOffVariants(test.kind, test.baseUrl, test.model), test.variants)
            << test.baseUrl << " " << test.model;
}

TEST(ThinkingCache, KeysByUrlAndModel) {
    const std::string url = "https://api.openai.com/v1/chat/completions";
    EXPECT_EQ(ThinkingCache::key(url, {{"model", "gpt-5-mini"}, {"stream", true}}), url + "|gpt-5-mini");
    EXPECT_EQ(ThinkingCache::key(url, {{"stream", true}}), url + "|");
    EXPECT_EQ(ThinkingCache::key(url, {{"model", 7}}), url + "|7");
}

TEST(ThinkingCache, RemembersTheLastAcceptedIndexPerKey) {
    ThinkingCache cache;
    EXPECT_EQ(cache.accepted("a|m"), std::nullopt);
    cache.setAccepted("a|m", 1);
    cache.setAccepted("a|m", 2);
    cache.setAccepted("b|m", 0);
    EXPECT_EQ(cache.accepted("a|m"), 2u);
    EXPECT_EQ(cache.accepted("b|m"), 0u);
}

}  // namespace
}  // namespace tolvex
