#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "LanguageModels/ModelClient.hpp"
#include "Net/NetworkErrors.hpp"

namespace tolvex {
namespace {

TEST(IsTransient, RetriesStatusesInParenthesesLostConnectionsAndTransientModelErrors) {
    struct Case {
        const char* name;
        std::shared_ptr<std::exception> error;
        bool transient;
    };
    const Case cases[] = {
        {"cloud status 503",
         std::make_shared<ModelError>(ModelError::keyed("err.cloudStatus", {{"status", "503"}, {"message", "busy"}})),
         true},
        {"status text wins over the flag", std::make_shared<ModelError>("Server said (529)", false), true},
        {"any error type", std::make_shared<std::runtime_error>("upstream (429) later"), true},
        {"HTTP before the code", std::make_shared<ModelError>("The server answered (HTTP 503)", false), false},
        {"cloud status 400",
         std::make_shared<ModelError>(ModelError::keyed("err.cloudStatus", {{"status", "400"}, {"message", "bad"}})),
         false},
        {"lost connection", std::make_shared<TransferFailure>(CURLE_RECV_ERROR), true},
        {"refused connection", std::make_shared<TransferFailure>(CURLE_COULDNT_CONNECT), false},
        {"transient model error", std::make_shared<ModelError>("flaky", true), true},
        {"plain model error", std::make_shared<ModelError>("broken", false), false},
        {"other error", std::make_shared<std::runtime_error>("boom"), false},
        {"cancelled", std::make_shared<CancellationError>(), false},
    };
    for (const auto& test : cases) EXPECT_EQ(isTransient(*test.error), test.transient) << test.name;
}

TEST(TranslationAnswerTokens, GrowsWithTheTextUpToTheCap) {
    EXPECT_EQ(translationAnswerTokens(""), 256);
    EXPECT_EQ(translationAnswerTokens(std::string(101, 'a')), 336);  // 80.8 → 80
    EXPECT_EQ(translationAnswerTokens("😀"), 257);                    // two UTF-16 units
    EXPECT_EQ(translationAnswerTokens(std::string(10000, 'a')), 8192);
}

TEST(WithoutReasoning, RemovesReasoningBlocksCutOpeningsAndNeverLeavesUnclosedReasoning) {
    struct Case {
        const char* answer;
        const char* cleaned;
    };
    for (const auto& [answer, cleaned] : {
             Case{"<think>plan it</think>\n\nHello", "Hello"},
             Case{"half a plan</think> Hello ", "Hello"},
             Case{"<THINK>x</Think>Hi", "Hi"},
             Case{"<think>a</think>A<think>b</think>B", "AB"},
             Case{"<thought>weigh it</thought> Hallo", "Hallo"},
             Case{"  plain\n", "plain"},
             Case{"<think>never closed", ""},
             Case{"<think>\nThe user wants the text cleaned. First", ""},  // the limit came while thinking
             Case{"<THOUGHT>still going", ""},
             Case{"half a plan</think> Hi <think>and more", ""},
         })
        EXPECT_EQ(withoutReasoning(answer), cleaned) << answer;
}

struct Recorded {
    std::vector<ChunkProgress> progress;
    std::vector<std::string> deltas;
    std::vector<std::string> asked;
};

std::string chunked(const std::string& text, int maxTokens, Recorded& run,
                    const std::function<std::string(const std::string&)>& answer) {
    return translateInChunks(
        text, maxTokens, [&](const ChunkProgress& progress) { run.progress.push_back(progress); },
        [&](const std::string& delta) { run.deltas.push_back(delta); },
        [&](const std::string& part) {
            run.asked.push_back(part);
            return answer(part);
        });
}

TEST(TranslateInChunks, BlankTextCallsNothing) {
    for (const char* text : {"", " \n\t "}) {
        Recorded run;
        EXPECT_EQ(chunked(text, 4, run, [](const std::string&) { return "x"; }), "");
        EXPECT_TRUE(run.progress.empty() && run.deltas.empty() && run.asked.empty());
    }
}

TEST(TranslateInChunks, ReportsProgressAndSeparatorsAroundEachPart) {
    Recorded run;
    // Four tokens make parts of ten characters.
    const auto joined =
        chunked("Part one.\nPart two. Part 3!", 4, run, [](const std::string& part) { return "<" + part + ">"; });
    EXPECT_EQ(run.asked, (std::vector<std::string>{"Part one.", "Part two.", "Part 3!"}));
    const std::vector<ChunkProgress> expected{
        {1, 3, 0, "Part one."},  {1, 3, 33, "Part one."}, {2, 3, 33, "Part two."},
        {2, 3, 67, "Part two."}, {3, 3, 67, "Part 3!"},   {3, 3, 100, "Part 3!"},
    };
    EXPECT_EQ(run.progress, expected);
    EXPECT_EQ(run.deltas, (std::vector<std::string>{"\n\n", " "}));
    EXPECT_EQ(joined, "<Part one.>\n<Part two.> <Part 3!>");
}

TEST(TranslateInChunks, AFailingPartEndsTheRun) {
    Recorded run;
    EXPECT_THROW(chunked("One one. Two two. Three.", 4, run,
                         [](const std::string& part) -> std::string {
                             if (part == "Two two.") throw ModelError("no");
                             return part;
                         }),
                 ModelError);
    EXPECT_EQ(run.asked, (std::vector<std::string>{"One one.", "Two two."}));
}

// A client that only answers chatCompletion, to show the interface's default chatAnswer.
class EchoClient final : public ModelClient {
public:
    bool gotDelta = true;

    std::string translate(const TranslationRequest&, const ProgressHandler&, const DeltaHandler&,
                          std::stop_token) override {
        return {};
    }
    std::string chatCompletion(const std::string& system, const std::string& user, const DeltaHandler& onDelta,
                               std::optional<int> maxTokens, double, RequestPriority, std::stop_token) override {
        gotDelta = static_cast<bool>(onDelta);
        return system + "|" + user + "|" + std::to_string(maxTokens.value_or(-1));
    }
    ConnectionResult testConnection(const std::optional<std::string>&, const std::optional<std::string>&,
                                    std::stop_token) override {
        return {};
    }
    ModelList models(const std::optional<std::string>&, const std::optional<std::string>&, std::stop_token) override {
        return std::vector<ModelInfo>{};
    }
};

TEST(ModelClient, DefaultChatAnswerIsAnUntruncatedChatCompletionWithoutDeltas) {
    EchoClient client;
    EXPECT_EQ(client.chatAnswer("s", "u", 70, 0.2, RequestPriority::user, {}), (ModelAnswer{"s|u|70", false}));
    EXPECT_FALSE(client.gotDelta);
}

}  // namespace
}  // namespace tolvex
