/*
 * Calls static functions of LocalLlmClient, and the free function halves, on literal or generated
 * texts, so no model, server or client object is needed. The limit tests pin numbers on both sides
 * of each clamp, where a rounding change shows first. The takesEdit tests hand it a finished
 * Answer with a draft and a target language, and vary one reason for refusal at a time. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "LanguageModels/LocalLlmClient.hpp"
#include "Text/Utf16.hpp"

// The pure rules of the local model client: budgets, limits, history messages and the acceptance of edits.
namespace tolvex {
namespace {

using Answer = LocalLlmClient::Answer;
using json = nlohmann::json;

std::string repeated(std::string_view unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

// The budget is 8064 less half the prompt's units: 1000 units leave 8064 - 500 = 7564. At 15618
// units that would be 255, so the floor of 256 takes over.
TEST(LocalLlmClientLimits, ReplyBudgetShrinksWithThePromptButNeverBelow256) {
    const struct {
        std::size_t units;
        int budget;
    } cases[] = {{0, 8064}, {1000, 7564}, {15616, 256}, {15617, 256}, {15618, 256}, {40000, 256}};
    for (const auto& c : cases) {
        const auto prompt = repeated("a", c.units);
        // The two texts are measured together before halving. For 1000 units they hold 333 and
        // 667, and halving each with rounding down would take off 499 instead of 500.
        EXPECT_EQ(LocalLlmClient::replyBudget(prompt.substr(0, c.units / 3), prompt.substr(c.units / 3)), c.budget)
            << c.units;
    }
    // UTF-16 units: one astral character counts twice.
    EXPECT_EQ(LocalLlmClient::replyBudget("", repeated("\U0001F600", 500)), 8064 - 500);
}

// The expected values follow 128 + 0.8 per character, rounded down: 479 characters give 128 + 383
// = 511. With CJK the rate is 2.5, so 100 characters give 128 + 250 = 378, while 200 would give
// 628 and are capped.
TEST(LocalLlmClientLimits, PhraseLimitCountsCharactersAndCJKAndStopsAt512) {
    const struct {
        std::string text;
        int limit;
    } cases[] = {
        {"", 128},
        {repeated("a", 10), 136},
        {repeated("a", 479), 511},
        {repeated("a", 480), 512},
        {repeated("中", 100), 378},
        {repeated("中", 200), 512},
        {repeated("e\u0301", 10), 136},           // a letter with a combining accent is one character
        {"abc " + repeated("x", 5) + "日", 153},  // one CJK character makes the whole text count 2.5 a character
    };
    for (const auto& c : cases) EXPECT_EQ(LocalLlmClient::phraseLimit(c.text), c.limit) << c.text;
}

TEST(LocalLlmClientLimits, SubPartsOfACutOffPartAreAboutHalves) {
    const auto text = repeated("Word word word word. ", 48) + "End.";  // 1012 units
    const auto parts = halves(text);
    // Checked before the loop, which would pass without testing anything on an empty list. More
    // than two parts are accepted, since cuts at breaks need not fall in the middle.
    ASSERT_GE(parts.size(), 2u);
    // Half of 1012 is 506, and 506 / 2.5 = 202.4, rounded up to 203. The bound thus lies slightly
    // above an exact half.
    for (const auto& part : parts) EXPECT_LE(text::utf16Length(part.text), 510u);  // ⌊(203 + 1) × 2.5⌋
    EXPECT_EQ(halves(repeated("x", 1000)).size(), 2u);  // cut at no break, at most 502 units each
    EXPECT_EQ(halves("one").size(), 1u);
}

TEST(LocalLlmClientMessages, TurnsAlternateUserAndAssistantKeepingEmptyTexts) {
    // No history must give an empty JSON array; a default json value is null and would not compare
    // equal.
    EXPECT_EQ(LocalLlmClient::turns({}), json::array());
    EXPECT_EQ(LocalLlmClient::turns({{"Hello", "Bonjour"}, {"", ""}}), json::parse(R"([
        {"role": "user", "content": "Hello"}, {"role": "assistant", "content": "Bonjour"},
        {"role": "user", "content": ""}, {"role": "assistant", "content": ""}])"));
}

// For the long draft the bounds are 0.6 and 1.5 times its length. The short draft gets more room,
// since a few added words already multiply its length.
TEST(LocalLlmClientEdits, LengthOfTheEditMustStayNearTheDraft) {
    const std::string shortDraft = "Bonjour";            // 7 characters: edits of 1 to 19 pass
    const std::string longDraft = repeated("abcd", 10);  // 40 characters: edits of 24 to 60 pass
    const struct {
        std::string draft;
        std::string edit;
        bool taken;
    } cases[] = {
        {shortDraft, "B", true},
        {shortDraft, repeated("b", 19), true},
        {shortDraft, repeated("b", 20), false},
        {longDraft, repeated("a", 24), true},
        {longDraft, repeated("a", 23), false},
        {longDraft, repeated("a", 60), true},
        {longDraft, repeated("a", 61), false},
        {longDraft, "   " + repeated("a", 24) + "\n", true},  // counted trimmed
        {shortDraft, "  \n", false},                          // blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalLlmClient::takesEdit({c.edit, false, false}, c.draft, "fr"), c.taken)
            << c.draft.size() << " / " << c.edit;
}

TEST(LocalLlmClientEdits, ACutOffOrLoopingEditIsNeverTaken) {
    EXPECT_TRUE(LocalLlmClient::takesEdit({"Bonsoir", false, false}, "Bonjour", "fr"));
    // The second field of Answer marks a cut-off reply and the third a looping one. The text is
    // the one accepted above, so only the flag can cause the refusal.
    EXPECT_FALSE(LocalLlmClient::takesEdit({"Bonsoir", true, false}, "Bonjour", "fr"));
    EXPECT_FALSE(LocalLlmClient::takesEdit({"Bonsoir", false, true}, "Bonjour", "fr"));
}

TEST(LocalLlmClientEdits, AQuestionMustStayAQuestion) {
    const struct {
        std::string draft;
        std::string edit;
        // Decides how a final semicolon is read: the same change from ";" to "." is refused for
        // "el" and taken for "ru".
        std::string target;
        bool taken;
    } cases[] = {
        {"Vous venez ?", "Vous venez.", "fr", false},
        {"Vous venez ?", "Venez-vous ?", "fr", true},
        {"Vous venez.", "Vous venez ?", "fr", true},       // an edit may become a question
        {"«Vous venez ?»", "«Vous venez.»", "fr", false},  // closing marks after the question mark
        {"(Vous venez ?) ", "Vous venez.", "fr", false},
        {"Έρχεστε;", "Έρχεστε.", "el", false},         // a semicolon asks in Greek
        {"Вы идёте;", "Вы идёте.", "ru", true},        // but not in Russian
        {"Вы идёте\u037E", "Вы идёте.", "ru", false},  // the Greek question mark asks everywhere
        {"你来吗？", "你来吗。", "zh", false},
        {"هل تأتي؟", "هل تأتي.", "ar", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalLlmClient::takesEdit({c.edit, false, false}, c.draft, c.target), c.taken) << c.draft;
}

TEST(LocalLlmClientEdits, AnEditInTheWrongLanguageKeepsTheDraftButLatinWordsPass) {
    const std::string draft = "Мы поговорим о новом проекте сегодня вечером.";
    // The edit has 43 characters against the draft's 45, well within the length bounds, so its
    // language is what gets it refused.
    EXPECT_FALSE(LocalLlmClient::takesEdit({"We will talk about the new project tonight.", false, false}, draft, "ru"));
    EXPECT_TRUE(LocalLlmClient::takesEdit({"Сегодня вечером мы обсудим новый project.", false, false}, draft, "ru"));
}

}  // namespace
}  // namespace tolvex
