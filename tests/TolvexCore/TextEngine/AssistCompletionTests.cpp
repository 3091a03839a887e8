#include <gtest/gtest.h>

#include "Text/Utf16.hpp"
#include "TolvexCore/TextEngine/AssistEngineFixture.hpp"

namespace tolvex {
namespace {

using test::ScriptedModelClient;

// The user text of a completion request.
std::string asked(std::string_view context, std::string_view hint) {
    return "Text before the cursor:\n<text>" + std::string(context) + "</text>\n" + std::string(hint);
}

constexpr std::string_view afterSpace = "The text ends with a space: reply with the next word(s).";
constexpr std::string_view onDemand = "Reply with the next word(s) that follow the text.";

std::string wordHint(const std::string& word) {
    return "The last word before the cursor is \"" + word +
           "\". If it is unfinished or misspelled, reply with the whole intended word only. If it is already a whole "
           "word, reply with \"" +
           word + "\" followed by the next 1-3 words.";
}

class AssistCompletionTest : public test::AssistEngineTest {
protected:
    AssistCompletionTest()
        : AssistEngineTest(
              {{"Привет, как твои дела сегодня ", {{"ru", 0.95}}}, {"Hello there my dear ", {{"en", 0.6}}}}) {}

    std::optional<GhostSuggestion> complete(std::string_view before, std::string_view after = "",
                                            bool onDemand = false) {
        return engine.complete(before, after, onDemand, {});
    }

    std::vector<std::string> userTexts() const {
        std::vector<std::string> texts;
        for (const auto& call : calls()) texts.push_back(call.user);
        return texts;
    }
};

TEST_F(AssistCompletionTest, TheSystemTextFollowsItsLineStructure) {
    const std::vector<std::string> lines = test::linesOf(AssistCompletion::prompt);
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], "You are an autocomplete engine inside a text field. The user is typing.");
    EXPECT_TRUE(lines[1].ends_with("Reply with ONE line:"));
    EXPECT_TRUE(lines[2].starts_with("- mid-word:"));
    EXPECT_TRUE(lines[3].starts_with("  ") && lines[4].starts_with("  "));
    EXPECT_TRUE(lines[5].starts_with("- after a space:"));
    EXPECT_EQ(lines[6], "Examples (input → reply):");
    for (std::size_t k = 7; k < 22; ++k)
        EXPECT_TRUE(lines[k].starts_with("\"") && lines[k].find("\" → \"") != std::string::npos &&
                    lines[k].ends_with("\""))
            << lines[k];
    for (const char* pair :
         {"\"see you tomor\" → \"tomorrow\"", "\"I recieve\" → \"receive\"", "\"I hope you are \" → \"doing well\""})
        EXPECT_NE(std::ranges::find(lines, pair), lines.end()) << pair;
    EXPECT_EQ(lines[22],
              "Use the same language and style as the text. Reply with the word(s) only: no quotes, no "
              "explanations.");
}

TEST_F(AssistCompletionTest, ARequestCarriesTheHintForWhereTheCaretStands) {
    struct Case {
        std::string before;
        bool onDemand;
        std::optional<std::string> user;
    };
    for (const auto& [before, demand, user] : {
             Case{"see you tomor", false, asked("see you tomor", wordHint("tomor"))},  // no language line
             Case{"Hello ", false, asked("Hello ", afterSpace)}, Case{"Hello,", false, std::nullopt},
             Case{"Hello,", true, asked("Hello,", onDemand)}, Case{"Hi there ", true, asked("Hi there ", afterSpace)},
             Case{"   ", true, std::nullopt}, Case{"", true, std::nullopt},
             Case{"Привет, как твои дела сегодня ", false,
                  asked("Привет, как твои дела сегодня ", afterSpace) + " The text is in Russian: reply in Russian."},
             Case{"Hello there my dear ", false, asked("Hello there my dear ", afterSpace)},  // not sure enough
         }) {
        SCOPED_TRACE(before + (demand ? " (on demand)" : ""));
        const std::size_t before0 = calls().size();
        complete(before, "", demand);
        const auto made = calls();
        ASSERT_EQ(made.size(), before0 + (user ? 1 : 0));
        if (!user) continue;
        const auto& call = made.back();
        EXPECT_EQ(call.user, *user);
        EXPECT_EQ(call.system, AssistCompletion::prompt);
        EXPECT_EQ(call.maxTokens, 64);
        EXPECT_EQ(call.temperature, 0.2);
        EXPECT_EQ(call.priority, demand ? RequestPriority::user : RequestPriority::completion);
    }
}

TEST_F(AssistCompletionTest, SkipsWithoutARequestWhereNoModelIsNeededOrUsable) {
    EXPECT_EQ(complete("I saw teh"), (GhostSuggestion{GhostKind::correction, "→ the", "the ", 3, "the"}));
    EXPECT_EQ(AssistCompletion::quickComplete("I saw Teh", ""),
              (GhostSuggestion{GhostKind::correction, "→ The", "The ", 3, "The"}));
    EXPECT_EQ(complete("hel", "lo", true), std::nullopt);  // the caret stands inside a word
    useModel("plain");
    EXPECT_EQ(complete("Hello ", "", true), std::nullopt);
    EXPECT_EQ(complete("I saw teh")->target, "the");  // the typo table needs no model
    EXPECT_TRUE(calls().empty());
}

TEST_F(AssistCompletionTest, ALongTextSendsItsLast400Utf16Units) {
    const std::string tail(399, 'b');
    complete(std::string(600, 'a') + tail + " ");
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].user, asked(tail + " ", afterSpace));

    // The cut would fall inside 😀: the whole emoji stays out, so the context is 399 units.
    complete(std::string(600, 'a') + "😀" + tail);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[1].user, asked(tail, wordHint(tail)));
}

TEST_F(AssistCompletionTest, RepliesBecomeGhosts) {
    client.enqueue({answer("tomorrow"), answer("\"store and buy milk\"")});
    EXPECT_EQ(complete("see you tomor"), (GhostSuggestion{GhostKind::completion, "row", "row ", 0, "tomorrow"}));
    EXPECT_EQ(complete("I want to go to the "),
              (GhostSuggestion{GhostKind::next, "store and buy", "store and buy ", 0, "store and buy"}));
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(AssistCompletionTest, ReasoningBeforeTheReplyNeverReachesTheGhost) {
    client.enqueue({answer("<reasoning>Checking spelling.</reasoning>\n\ntomorrow"),
                    answer("Thinking: the user is going somewhere.\n\nAnswer: store and buy milk")});
    EXPECT_EQ(complete("see you tomor"), (GhostSuggestion{GhostKind::completion, "row", "row ", 0, "tomorrow"}));
    EXPECT_EQ(complete("I want to go to the "),
              (GhostSuggestion{GhostKind::next, "store and buy", "store and buy ", 0, "store and buy"}));
}

TEST_F(AssistCompletionTest, AWordEndingInACombiningMarkIsCompleted) {
    struct Case {
        std::string before, word, reply;
        GhostSuggestion ghost;
    };
    for (const auto& [before, word, reply, ghost] : {
             // Devanagari after a vowel sign and after a virama, Bengali and Thai after a vowel sign.
             Case{"मैं आपका धन्यवा", "धन्यवा", "धन्यवाद", {GhostKind::completion, "द", "द ", 0, "धन्यवाद"}},
             Case{"नमस्", "नमस्", "नमस्ते", {GhostKind::completion, "ते", "ते ", 0, "नमस्ते"}},
             Case{"আমি তোমাকে ভালোবা", "ভালোবা", "ভালোবাসি", {GhostKind::completion, "সি", "সি ", 0, "ভালোবাসি"}},
             Case{"สวั", "สวั", "สวัสดี", {GhostKind::completion, "สดี", "สดี ", 0, "สวัสดี"}},
             Case{"Nous sommes alle\u0301",
                  "alle\u0301",
                  "allés",
                  {GhostKind::completion, "s", "s ", 0, "alle\u0301s"}},  // a decomposed accent, a composed reply
         }) {
        SCOPED_TRACE(before);
        const std::size_t made = calls().size();
        client.enqueue({answer(reply)});
        EXPECT_EQ(complete(before), ghost);
        ASSERT_EQ(calls().size(), made + 1);
        EXPECT_EQ(calls().back().user, asked(before, wordHint(word)));
    }

    const std::size_t made = calls().size();
    EXPECT_EQ(complete("नमस", "्ते"), std::nullopt);  // the caret stands before a virama, inside the word
    EXPECT_EQ(calls().size(), made);
}

TEST_F(AssistCompletionTest, AReplyOfJustTheTypedWordAsksOnceMoreAsIfASpaceFollowed) {
    client.enqueue({answer("you"), answer("tomorrow at noon")});
    EXPECT_EQ(complete("I will see you"),
              (GhostSuggestion{GhostKind::next, " tomorrow at noon", " tomorrow at noon ", 0, "tomorrow at noon"}));
    EXPECT_EQ(userTexts(),
              (std::vector{asked("I will see you", wordHint("you")), asked("I will see you ", afterSpace)}));

    // The second reply gives nothing either: no third question.
    client.enqueue({answer("You"), answer("you")});
    EXPECT_EQ(complete("Will you"), std::nullopt);
    EXPECT_EQ(calls().size(), 4u);
}

TEST_F(AssistCompletionTest, OnDemandAWordWithoutAGhostAsksForTheNextWords) {
    client.enqueue({answer("banana"), answer("is ripe")});
    EXPECT_EQ(complete("The xyzq", "", true),
              (GhostSuggestion{GhostKind::next, " is ripe", " is ripe ", 0, "is ripe"}));
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[1].priority, RequestPriority::user);

    client.enqueue({answer("banana")});
    EXPECT_EQ(complete("The xyzw"), std::nullopt);  // automatic: no second question
    EXPECT_EQ(calls().size(), 3u);
}

TEST_F(AssistCompletionTest, AnEchoingReplyAsksForWhatComesAfterIt) {
    client.enqueue({answer("to go\nand more"), answer("to the park")});
    EXPECT_EQ(complete("I want to go "), (GhostSuggestion{GhostKind::next, "the park", "the park ", 0, "the park"}));
    EXPECT_EQ(userTexts(), (std::vector{asked("I want to go ", afterSpace),
                                        asked("I want to go ",
                                              "The text ends with a space and already ends with \"to go\": reply "
                                              "with the next word(s) that come after it, never with \"to go\" "
                                              "again.")}));
}

TEST_F(AssistCompletionTest, AnswersAreCachedByTheirUserText) {
    client.enqueue({failure("timed out"), answer("doing well")});
    EXPECT_EQ(complete("I hope you are "), std::nullopt);
    EXPECT_EQ(complete("I hope you are ")->target, "doing well");  // a failure is not remembered
    EXPECT_EQ(complete("I hope you are ")->target, "doing well");
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(engine.status(), AssistStatus::ok());
}

TEST_F(AssistCompletionTest, TheCacheForgetsTheFirstOfSixtyOneTexts) {
    for (int k = 0; k <= 60; ++k) complete("word" + std::to_string(k) + " ");
    EXPECT_EQ(calls().size(), 61u);
    complete("word60 ");
    complete("word1 ");
    EXPECT_EQ(calls().size(), 61u);
    complete("word0 ");
    EXPECT_EQ(calls().size(), 62u);
}

}  // namespace
}  // namespace tolvex
