#include <gtest/gtest.h>

#include <initializer_list>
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

struct ReasoningCase {
    const char* answer;
    const char* cleaned;
    const char* sent = "";
};

void expectCleaned(std::initializer_list<ReasoningCase> cases) {
    for (const auto& test : cases)
        EXPECT_EQ(withoutReasoning(test.answer, test.sent), test.cleaned) << test.answer << " / sent: " << test.sent;
}

TEST(WithoutReasoning, RemovesReasoningBlocksCutOpeningsAndNeverLeavesUnclosedReasoning) {
    expectCleaned({
        {"<think>plan it</think>\n\nHello", "Hello"},
        {"half a plan</think> Hello ", "Hello"},
        {"<THINK>x</Think>Hi", "Hi"},
        {"<think>a</think>\n<think>b</think>B", "B"},
        {"<thought>weigh it</thought> Hallo", "Hallo"},
        {"  plain\n", "plain"},
        {"<think>never closed", ""},
        {"<think>\nThe user wants the text cleaned. First", ""},  // the limit came while thinking
        {"<THOUGHT>still going", ""},
    });
}

TEST(WithoutReasoning, ReadsEveryNotationClosedOrNot) {
    expectCleaned({
        {"<thinking>The user wants it tidied.</thinking>\n\nWe are going home now.", "We are going home now."},
        {"<THINKING>x</Thinking>Hi", "Hi"},
        {"[THINK]Formal German.[/THINK]Wir fahren morgen.", "Wir fahren morgen."},
        {"[think]x[/think] Hi", "Hi"},
        {"<|channel|>analysis<|message|>Translate it.<|end|><|start|>assistant<|channel|>final<|message|>Bonjour",
         "Bonjour"},
        {"<|channel|>final<|message|>Bonjour", "Bonjour"},
        {"Translate it.<|end|><|start|>assistant<|channel|>final<|message|>Bonjour", "Bonjour"},
        {"<think></think>\n<thinking>a</thinking> [THINK]b[/THINK] Hi", "Hi"},
        {"<thinking>The user wants it tidied. First", ""},
        {"[THINK]Formal German, so", ""},
        {"<|channel|>analysis<|message|>The user wants", ""},
        {"<|channel|>analysis<|message|>x<|end|><|start|>assistant<|channel|>final<|message|>", ""},
        {"<think>all of it</think>", ""},
        {"[THINK]x[/THINK]  ", ""},
        {"half a plan</think>\n", ""},
    });
}

TEST(WithoutReasoning, KeepsTagsAfterTheStartAndTagsOfTheSentText) {
    const char* closing =
        "in the template close the reasoning with </think> and then the model writes its final "
        "answer for the user";
    const char* closingAnswer =
        "In the template, close the reasoning with </think>, and then the model writes its "
        "final answer for the user.";
    const char* notes = "Use <think>your notes</think> tags to mark reasoning.";
    const char* notesAnswer = "Verwende <think>deine Notizen</think>-Tags, um Überlegungen zu markieren.";
    expectCleaned({
        {closingAnswer, closingAnswer, closing},
        {"Tidy it up.</think>\n\nIn the template, close the reasoning with </think>, and then the model writes its "
         "final answer for the user.",
         closingAnswer, closing},
        {notesAnswer, notesAnswer, notes},
        {"<think>German, formal.</think>Verwende <think>deine Notizen</think>-Tags, um Überlegungen zu markieren.",
         notesAnswer, notes},
        {"<THINK>Notizen</THINK> öffnen", "<THINK>Notizen</THINK> öffnen", "<think>notes</think> open"},
        {"<think> öffnet die Notizen", "<think> öffnet die Notizen", "<think> opens the notes"},
        {"[THINK] mark", "[THINK] mark", "[THINK] marks"},
        // Only what comes before the answer is reasoning.
        {"A<think>b</think>B", "A<think>b</think>B"},
        {"<think>a</think>A<think>b</think>B", "A<think>b</think>B"},
        {"half a plan</think> Hi <think>and more", "Hi <think>and more"},
        {"Use the final channel: <|channel|>final<|message|>", "Use the final channel: <|channel|>final<|message|>",
         "the final channel: <|channel|>final<|message|>"},
    });
}

TEST(WithoutReasoning, RemovesALeadingBlockOfAnyTagAndALabelledReasoningParagraph) {
    expectCleaned({
        {"<reasoning>Checking spelling first.</reasoning>\n\nHello world", "Hello world"},
        {"<Analysis>The user wants French.</ANALYSIS> Bonjour", "Bonjour"},
        {"<plan-1>a</plan-1><notes>b</notes>\nHi", "Hi"},
        {"<reasoning>a</reasoning>\n<think>b</think> Hi", "Hi"},
        {"Thinking: the user wants a completion.\n\nAnswer: see you tomorrow", "see you tomorrow"},
        {"REASONING: formal tone\nso use vous.\n  Answer:\nBonjour", "Bonjour"},
        {"Thinking: the user wants this.\n\nAnswer:", ""},
        // The user's own tags and labels, an answer that is all one block, and labels out of place stay.
        {"<b>Bonjour</b> mon ami", "<b>Bonjour</b> mon ami", "<b>Hello</b> my friend"},
        {"<note>Rappel</note> demain", "<note>Rappel</note> demain", "a </note> in it"},
        {"<translation>Bonjour</translation>", "<translation>Bonjour</translation>"},
        {"<reasoning>never closed, Hello", "<reasoning>never closed, Hello"},
        {"<a href=x>link</a> text", "<a href=x>link</a> text"},
        {"Hello <reasoning>a</reasoning> world", "Hello <reasoning>a</reasoning> world"},
        {"Thinking: aloud is fine. Answer: yes", "Thinking: aloud is fine. Answer: yes"},
        {"Thinking: no answer label here", "Thinking: no answer label here"},
        {"Reasoning: Gründe\nAnswer: Antwort", "Reasoning: Gründe\nAnswer: Antwort", "Reasoning: reasons\nAnswer: x"},
        {"My thinking: slow\nAnswer: no", "My thinking: slow\nAnswer: no"},
    });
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
