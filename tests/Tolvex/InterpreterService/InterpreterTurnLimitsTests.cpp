#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "Interpreter/TranslationTurn.hpp"
#include "Tolvex/InterpreterService/PumpFixture.hpp"

namespace tolvex::test {
namespace {

// What a run keeps when much is said: the text put back after a failed turn and the final sentences.
class InterpreterTurnLimits : public PumpFixture {};

// `count` characters of sentences "Talk N goes on.", ending in a sentence end; or, when `open`, the same without
// their full stops.
std::string talk(std::size_t count, bool open = false) {
    std::string text;
    for (int sentence = 0; text.size() < count; ++sentence) text += "Talk " + std::to_string(sentence) + " goes on. ";
    text.resize(count);
    text.replace(count - 2, 2, open ? "ss" : "s.");
    if (open) std::erase(text, '.');
    return text;
}

TEST_F(InterpreterTurnLimits, APutBackPhraseGivesWayToNewerSpeechBeyond3000Characters) {
    struct Case {
        std::size_t first, second;
        bool kept;
    };
    for (const auto& [first, second, kept] :
         {Case{1000, 1000, true}, Case{2000, 1001, false}, Case{1999, 1001, true}}) {
        SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
        prepare();
        startRun();
        answers({{std::nullopt, 1s}});  // the first turn gets no answer after a second
        fallback = std::nullopt;
        const std::string older = talk(first), newer = talk(second);
        say(older);
        say(newer);  // comes while the first turn waits
        elapse(1s);
        EXPECT_EQ(service->message(), text("interp.modelRetrying", {{"seconds", "3"}}));
        const std::vector<std::string> waiting = kept ? std::vector<std::string>{older, newer} : std::vector{newer};
        EXPECT_EQ(service->translation().queue(), waiting);
    }
}

TEST_F(InterpreterTurnLimits, AFailedLocalTurnKeepsTheLast3000CharactersOfItsSentencesAndTheRest) {
    useLocalModel();
    startRun();
    answers({{std::nullopt, {}, true}});
    const std::string sentences = talk(2950), rest = talk(150, true);
    say(sentences + " " + rest);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, sentences);
    const std::string joined = sentences + " " + rest;
    EXPECT_EQ(service->translation().localPending(), joined.substr(joined.size() - Interpreter::maxWaitingCharacters));
    EXPECT_EQ(service->draft(), service->translation().localPending());
}

TEST_F(InterpreterTurnLimits, ATranscriptKeepsItsLast300FinalSentences) {
    std::vector<std::tuple<std::string, std::string, bool>> many;
    for (int sentence = 0; sentence < 305; ++sentence)
        many.emplace_back("Talk " + std::to_string(sentence) + ".", "Речь " + std::to_string(sentence) + ".", true);
    startRun();
    answers({{replyOf(many)}});
    say("Talk 0.");
    const auto& final = service->transcript().final;
    ASSERT_EQ(final.size(), 300u);
    EXPECT_EQ(final.front().translation, "Речь 5.");
    EXPECT_EQ(final.back().translation, "Речь 304.");
    EXPECT_EQ(service->sentences().size(), 300u);
}

}  // namespace
}  // namespace tolvex::test
