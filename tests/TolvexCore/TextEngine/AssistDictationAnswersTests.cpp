/*
 * Runs dictation clean-ups against a scripted model and checks which answers are taken and which
 * leave the dictation raw. A helper queues one reply, cleans one text with the shared instruction
 * for the given provider, and returns the result, where nullopt means nothing was taken. The last
 * test reads the reasons for rejections back from the debug log.
 */
#include <gtest/gtest.h>

#include "App/DebugLog.hpp"
#include "TextEngine/PromptSettings.hpp"
#include "TolvexCore/TextEngine/AssistEngineFixture.hpp"
#include "support/ScopedDebugEnvironment.hpp"

namespace tolvex {
namespace {

using Code = std::optional<std::string>;

const nlohmann::json realPresets = SharedData(SharedData::resourceFile()).presets();

// Five words in 21 characters; the log message and the overlong replies below are measured against
// these.
const std::string goingHome = "we are going home now";
const std::string longTrip =
    "so this morning i went to the market near the station and bought some apples some bread and a bottle of milk "
    "and then i met my old friend peter who told me about his new job in the city";

// Dictation clean-up with the instruction and hints of the real shared data.
class AssistDictationAnswers : public test::AssistEngineTest {
protected:
    AssistDictationAnswers() : AssistEngineTest({}, realPresets) {}

    // The reply has to be queued before the call, which takes it as the model's answer. No spoken
    // language and no terms are passed.
    std::optional<std::string> cleanUp(const std::string& text, const std::string& reply,
                                       const std::string& provider = "cloud", const std::string& wishes = "") {
        client.enqueue({answer(reply)});
        return engine
            .cleanDictation(text, PromptSettings::dictation(provider, shared), provider, Code{}, {}, wishes, {})
            .text;
    }
};

TEST_F(AssistDictationAnswers, AnAnswerThatDropsReplacesOrAddsToTheDictationLeavesItRaw) {
    const std::string prompt = PromptSettings::dictation("cloud", shared);
    // rfind lands on the full stop before the last sentence, and the 2 skips that stop and its
    // space, so the prompt must hold at least two sentences.
    const std::string promptEnd = prompt.substr(prompt.rfind(". ") + 2);  // "Answer with the cleaned text alone."
    struct Case {
        std::string name, dictated, reply;
    };
    // Each reply reads well on its own, so it takes a comparison with the dictation to reject it.
    // The first keeps 18 of 40 words; the last brings no new word, but its 11 words become 16
    // because one clause returns as a second sentence.
    const std::vector<Case> cases{
        {"half dropped", longTrip,
         "This morning I went to the market near the station and bought some apples, some bread and milk."},
        {"the question answered", "what is the capital of australia", "The capital of Australia is Canberra."},
        {"a sentence appended", goingHome, "We are going home now. Thank you for watching!"},
        {"the instruction instead", goingHome, promptEnd},
        {"a sentence doubled", "we are going home now and we will call you tomorrow",
         "We are going home now, and we will call you tomorrow. We will call you tomorrow."},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(cleanUp(test.dictated, test.reply), std::nullopt) << test.name;
        EXPECT_EQ(cleanUp(test.dictated, test.reply, "local"), std::nullopt) << test.name << ", local";
    }
}

TEST_F(AssistDictationAnswers, FaithfulCleanUpsAreTakenWithoutTheirWrappers) {
    struct Case {
        std::string name, dictated, reply, taken;
    };
    // A lead-in goes when the speaker did not say it, as in the first row, and stays when it was
    // dictated, as in the last. Losing "um", "so" and "uh" (eight words to five) or turning three
    // words into $25 does not count as dropping content.
    const std::vector<Case> cases{
        {"a preface", goingHome, "Here is the cleaned text:\nWe are going home now.", "We are going home now."},
        {"a preface and a fence", goingHome, "Here is the cleaned text:\n\n```\nWe are going home now.\n```",
         "We are going home now."},
        {"quotes", goingHome, "«We are going home now.»", "We are going home now."},
        {"fillers", "um so we are uh going home now", "We are going home now.", "We are going home now."},
        {"capitals and marks", "we are going home now are you coming", "We are going home now. Are you coming?",
         "We are going home now. Are you coming?"},
        {"a long one", longTrip,
         "This morning I went to the market near the station and bought some apples, some bread and a bottle of "
         "milk, and then I met my old friend Peter, who told me about his new job in the city.",
         "This morning I went to the market near the station and bought some apples, some bread and a bottle of "
         "milk, and then I met my old friend Peter, who told me about his new job in the city."},
        {"an amount", "it costs twenty five dollars", "It costs $25.", "It costs $25."},
        {"Cyrillic", "ну мы поедем завтра утром на дачу к бабушке", "Мы поедем завтра утром на дачу к бабушке.",
         "Мы поедем завтра утром на дачу к бабушке."},
        {"CJK", "えーと明日は雨です", "明日は雨です。", "明日は雨です。"},
        {"a list's lead kept", "shopping list:\nmilk eggs and bread", "Shopping list:\nMilk, eggs and bread.",
         "Shopping list:\nMilk, eggs and bread."},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(cleanUp(test.dictated, test.reply), test.taken) << test.name;
        EXPECT_EQ(cleanUp(test.dictated, test.reply, "local"), test.taken) << test.name << ", local";
    }
}

TEST_F(AssistDictationAnswers, AnInstructionOfTheUsersOwnIsJudgedByLengthAndLanguageOnly) {
    const std::string rewrite = "We are heading home now. Thank you!";
    // The wishes are part of a cloud request, so a changed verb and an added thank-you pass here,
    // while an added sentence is rejected above.
    EXPECT_EQ(cleanUp(goingHome, rewrite, "cloud", "Make it sound friendly"), rewrite);
    EXPECT_EQ(cleanUp(goingHome, rewrite, "local", "Make it sound friendly"), std::nullopt);  // wishes never go local
    client.enqueue({answer(rewrite)});
    // A prompt other than the shared one loosens the judging too, even without wishes. The helper
    // passes the shared prompt, so the engine is called directly.
    EXPECT_EQ(engine.cleanDictation(goingHome, "Rewrite it warmly.", "cloud", Code{}, {}, "", {}).text, rewrite);
    // Length still counts: 60 characters stand against 21 dictated.
    EXPECT_EQ(cleanUp(goingHome, std::string(60, 'x'), "cloud", "Make it sound friendly"), std::nullopt);
}

TEST_F(AssistDictationAnswers, TheDebugLogSaysWhyAnAnswerWasNotTaken) {
    const test::TempDir state;
    // Declared after the directory it points the log at, and so destroyed before it.
    const test::ScopedDebugEnvironment logging({{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", state.path().string()}});
    cleanUp(goingHome, "We are going home now. Thank you for watching!");
    cleanUp(goingHome, std::string(80, 'x'));
    const std::string log = test::readFile(state.path() / "Tolvex" / debugLogFileName);
    EXPECT_NE(log.find("[dictation] The clean-up of a part is not taken: it adds 4 words to the 5."), std::string::npos)
        << log;
    EXPECT_NE(log.find("[dictation] The clean-up of a part is not taken: its length is out of proportion."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Thank you"), std::string::npos);  // the user's words stay out of it
}

}  // namespace
}  // namespace tolvex
