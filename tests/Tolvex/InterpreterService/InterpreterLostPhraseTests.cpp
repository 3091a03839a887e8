// Phrases a run loses on their way to a translation: they stay in the transcript and in the saved session.

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Net/NetworkErrors.hpp"
#include "Tolvex/InterpreterService/PumpFixture.hpp"

namespace tolvex::test {
namespace {

using Answer = ScriptedRecognizer::Answer;

// What a line of the transcript holds: its source, its translation and why it was lost, if it was.
struct Line {
    std::string source;
    std::string translation;
    std::optional<PhraseLoss> lost;
    bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* out) {
    *out << "{\"" << line.source << "\", \"" << line.translation << "\", "
         << (line.lost ? std::string(phraseLossName(*line.lost)) : "kept") << "}";
}

const Line unrecognised{"", "", PhraseLoss::unrecognised};

Line untranslated(std::string source) { return {std::move(source), "", PhraseLoss::untranslated}; }

class LostPhrases : public PumpFixture {
protected:
    // A run that saves its session, each phrase translated as the sentence the model is asked for.
    void runOn(bool cloud) {
        prepare({{"interpreterSaveSessions", true}}, cloud);
        fallback = std::nullopt;
        startRun("system", "en");
    }

    // The model's answer for one sentence.
    static ModelReply translated(const std::string& source, const std::string& translation) {
        return {replyOf({{source, translation, true}})};
    }

    std::vector<Line> lines() const {
        std::vector<Line> found;
        for (const auto& sentence : service->sentences())
            found.push_back({sentence.source, sentence.translation, sentence.lost});
        return found;
    }

    // The lines of the session file the run wrote, read as the file holds them.
    std::vector<Line> savedLines() const {
        const auto id = state->settings().store().string("interpreterLastSessionId");
        if (!id) return {};
        std::ifstream file(state->records().sessions().dir() / (*id + ".json"));
        if (!file) return {};
        const auto session = nlohmann::json::parse(file);
        std::vector<Line> found;
        for (const auto& sentence : session["sentences"]) {
            std::optional<PhraseLoss> lost;
            if (sentence.contains("lost")) lost = phraseLossNamed(sentence["lost"].get<std::string>());
            found.push_back({sentence["source"], sentence["translation"], lost});
        }
        return found;
    }

    // Stops the run and lets its session be written.
    void stopRun() {
        service->stop();
        elapse(2s);
    }
};

TEST_F(LostPhrases, AnUnrecognisedPhraseLeavesItsLineBetweenItsNeighboursAndInTheSession) {
    struct Case {
        std::string name;
        bool cloud;
        std::vector<Answer> failure;  // the answers of the lost phrase's tries
    };
    const Answer status500 = Answer::throwing(
        ModelError::keyed("err.cloudStatus", {{"status", "500"}, {"message", "Internal Server Error"}}, true));
    for (const auto& [name, cloud, failure] : {
             Case{"the cloud answers 500 at every try", true, std::vector<Answer>(4, status500)},
             Case{"the local server is gone", false, {Answer::throwing(TransferFailure(CURLE_COULDNT_CONNECT))}},
             Case{"the recognition times out", false, {Answer::throwing(TimeoutError())}},
         }) {
        SCOPED_TRACE(name);
        runOn(cloud);
        answers({translated("Good morning to all of you.", "Доброе утро всем вам."),
                 translated("We begin with the budget.", "Начнём с бюджета.")});
        say("Good morning to all of you.");
        recognizer->script(failure);
        phrase();
        elapse(9s);  // the cloud's tries, 2 s apart
        say("We begin with the budget.");
        const std::vector<Line> expected{{"Good morning to all of you.", "Доброе утро всем вам.", std::nullopt},
                                         unrecognised,
                                         {"We begin with the budget.", "Начнём с бюджета.", std::nullopt}};
        EXPECT_EQ(lines(), expected);
        EXPECT_EQ(service->status(), InterpreterService::Status::listening);
        stopRun();
        EXPECT_EQ(savedLines(), expected);
        const std::string request = asked().back().text;  // the lost phrase is no context of the next turn
        EXPECT_NE(request.find("do not repeat): \"Доброе утро всем вам.\"\n"), std::string::npos) << request;
        EXPECT_NE(request.find("as it was said: \"Good morning to all of you.\"\n"), std::string::npos) << request;
    }
}

TEST_F(LostPhrases, TwoInARowSaySoUntilARecognitionWorksAgain) {
    runOn(false);
    answers({translated("We are back.", "Мы вернулись.")});
    const std::string gone = text("interp.why.unreachable");  // in the user's words, not the network library's
    recognizer->script({Answer::throwing(TransferFailure(CURLE_COULDNT_CONNECT)),
                        Answer::throwing(TransferFailure(CURLE_COULDNT_CONNECT))});
    phrase();
    EXPECT_EQ(lines(), std::vector<Line>{unrecognised});
    EXPECT_EQ(service->message(), std::nullopt) << "one phrase alone shows only its line";
    phrase();
    EXPECT_EQ(lines(), (std::vector<Line>{unrecognised, unrecognised}));
    EXPECT_EQ(service->message(), text("interp.phrasesUnrecognised", {{"error", gone}}));
    say("We are back.");
    EXPECT_EQ(service->message(), std::nullopt);
    EXPECT_EQ(lines().back(), (Line{"We are back.", "Мы вернулись.", std::nullopt}));
}

TEST_F(LostPhrases, ThreeFailuresEndTheRunWithEveryLostPhraseSaved) {
    runOn(false);
    Answer slowTranslation = Answer("Thank you for coming today.");
    recognizer->script({slowTranslation, Answer::failure("whisper-server exited"),
                        Answer::failure("whisper-server exited"), Answer::failure("whisper-server exited")});
    answers({{.text = replyOf({{"Thank you for coming today.", "Спасибо, что пришли.", true}}), .delay = 20s}});
    phrase();
    phrase();
    phrase();
    phrase();  // the third failure in a row ends the run while the translation is still under way
    EXPECT_EQ(service->status(), InterpreterService::Status::error);
    EXPECT_EQ(service->message(), text("interp.recognitionFailing", {{"error", text("interp.why.other")}}));
    const std::vector<Line> expected{untranslated("Thank you for coming today."), unrecognised, unrecognised,
                                     unrecognised};
    EXPECT_EQ(lines(), expected);
    elapse(2s);
    EXPECT_EQ(savedLines(), expected);
}

// Whatever the servers do, Stop ends the run within 2 s: the phrase the recogniser or the translator still holds
// stays as a marked line, on screen and in the session.
TEST_F(LostPhrases, StopEndsTheRunWithinTwoSecondsAndMarksWhatTheServersStillHold) {
    struct Case {
        std::string name;
        bool recogniserAnswers;  // else it never does; the translator never answers the second phrase either way
        Line last;
    };
    for (const auto& [name, recogniserAnswers, last] : {
             Case{"the recogniser never answers", false, unrecognised},
             Case{"the translator never answers", true, untranslated("The meeting starts at ten.")},
         }) {
        SCOPED_TRACE(name);
        runOn(false);
        answers({translated("Good morning to all of you.", "Доброе утро всем вам."),
                 {replyOf({{"The meeting starts at ten.", "Встреча в десять.", true}}), 24h}});
        say("Good morning to all of you.");
        Answer next("The meeting starts at ten.");
        if (!recogniserAnswers) next.delay = 24h;
        recognizer->script({next});
        phrase();
        ASSERT_TRUE(recogniserAnswers ? service->llmBusy() : service->asrBusy());
        const Clock::Instant stopped = time.now();
        service->finishAndStop();
        ASSERT_EQ(service->status(), InterpreterService::Status::finishing);
        while (service->status() != InterpreterService::Status::idle && time.now() - stopped < 30s)
            elapse(100ms, 100ms);
        EXPECT_LE(time.now() - stopped, 2s);
        const std::vector<Line> expected{{"Good morning to all of you.", "Доброе утро всем вам.", std::nullopt}, last};
        EXPECT_EQ(lines(), expected);
        elapse(2s);
        EXPECT_EQ(savedLines(), expected);
    }
}

// A run started again over the one before takes no phrase of it along: the stop after it marks only its own.
TEST_F(LostPhrases, ARunStartedAgainCountsNoPhraseOfTheRunBeforeAsItsOwn) {
    runOn(false);
    Answer old("Words of the old run.");
    old.delay = 24h;
    recognizer->script({old});
    phrase();
    ASSERT_TRUE(service->asrBusy());
    startRun("system", "en");
    ASSERT_EQ(service->status(), InterpreterService::Status::listening);
    stopRun();
    EXPECT_EQ(lines(), std::vector<Line>{});
}

TEST_F(LostPhrases, ARecognisedPhraseThatGetsNoTranslationStaysAsItsOriginal) {
    struct Case {
        std::string name;
        bool local;
        std::vector<ModelReply> replies;
        bool stops;  // the run stops while the phrase still waits for a translation
    };
    for (const auto& [name, local, replies, stops] : {
             Case{"the model answers what cannot be read, twice", false, {{"no json"}, {"no json"}}, false},
             Case{"the translator keeps failing", false, std::vector<ModelReply>(4, ModelReply{std::nullopt, {}, true}),
                  true},
             Case{"the offline model answers nothing", true, {{""}}, false},
         }) {
        SCOPED_TRACE(name);
        runOn(false);
        if (local) useLocalModel();
        answers(replies);
        say("The meeting starts at ten.");
        elapse(8s);
        if (stops) stopRun();
        const std::vector<Line> expected{untranslated("The meeting starts at ten.")};
        EXPECT_EQ(lines(), expected);
        if (!stops) stopRun();
        EXPECT_EQ(savedLines(), expected);
    }
}

TEST_F(LostPhrases, TextThatNoLongerFitsTheWaitAfterAFailureStaysAsItsOriginal) {
    runOn(false);
    const auto textOf = [](const std::string& word, std::size_t characters) {
        std::string text;
        while (text.size() < characters) text += word + " " + std::to_string(text.size()) + ". ";
        return text;
    };
    const std::string older = textOf("Earlier", 2000), newer = textOf("Later", 1500);
    answers({{std::nullopt, 1s, true}});  // the first turn fails after a second; no later one answers either
    say(older);
    say(newer);  // waits while the first turn runs
    elapse(1s);
    ASSERT_EQ(lines().size(), 1u) << "the older text does not fit beside the newer one";
    EXPECT_EQ(lines()[0], untranslated(older));
    EXPECT_EQ(service->translation().queue(), std::vector<std::string>{newer});
}

}  // namespace
}  // namespace tolvex::test
