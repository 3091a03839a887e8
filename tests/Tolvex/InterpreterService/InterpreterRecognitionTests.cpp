/*
 * Checks how one phrase becomes text and a talk language, and how a queue of phrases survives
 * failing, slow and stopped recognitions. The first group calls recognize() directly on a worker,
 * while its helper serves the main queue and moves virtual time. The second group feeds sound in
 * and lets the pump make the calls, so there the evidence is the recogniser's recorded calls, the
 * turns handed to the model, the message and the log. In both, answers are scripted before the
 * phrase comes and are used up in call order, so a call too many or too few shifts all that
 * follow.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <fstream>
#include <sstream>

#include "App/AppPaths.hpp"
#include "App/DebugLog.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/Task.hpp"
#include "Net/NetworkErrors.hpp"
#include "Tolvex/InterpreterService/PumpFixture.hpp"

namespace tolvex::test {
namespace {

using Answer = ScriptedRecognizer::Answer;
using Scores = SpeechRecognizer::LanguageScores;

// The two helpers differ in what the recogniser claims: one names a single language, as a
// detection does, the other gives scores per language and names none, as a second opinion does.
Answer detected(std::string text, std::string language) { return Answer(std::move(text), std::move(language)); }
Answer scored(std::string text, Scores scores) { return Answer(std::move(text), std::nullopt, std::move(scores)); }
const std::string unmarked = "we went home after the long meeting today";  // more than five words, no marks
// The same words as the unmarked text, differing only in the capital and the full stop, so it
// counts as the same phrase with punctuation.
const std::string marked = "We went home after the long meeting today.";
const std::string example = "This is how a sentence looks.";

// Recognition of single phrases and the recognition pump, with a scripted recogniser in virtual time.
class InterpreterRecognition : public InterpreterFixture {
protected:
    // A run over the given recogniser whose talk language is `talk` (detected from a first phrase when the source is
    // "auto"); the calls of that first phrase are forgotten.
    void runWith(bool cloud, const std::string& sourceLang, std::optional<std::string> talk = std::nullopt) {
        // The recogniser gets the test's clock, so an answer's delay passes in virtual time and
        // costs no real waiting.
        recognizer = std::make_shared<ScriptedRecognizer>(cloud, &time);
        build();
        startRun("system", sourceLang);
        if (talk) {
            // The talk's language is not set directly but learnt from a detected phrase, which is
            // why it is given only with the source "auto".
            recognizer->script({detected("first", *talk)});
            recognize();
        }
        recognizer->forget();
    }

    // service->recognition().recognize() of one phrase on a worker, with the main queue served and time moved when it
    // sleeps.
    std::string recognize(std::size_t samples = 16000) {
        // Recognition runs off the main thread because it may need the main queue served before it
        // can go on; calling it here directly would block the loop below.
        auto task = Task<std::string>::spawn([this, samples](std::stop_token stop) {
            return service->recognition().recognize(*recognizer, std::vector<float>(samples, 0.1f), stop);
        });
        while (!task.done()) {
            main->drain();
            // Workers of the run and of speech may sleep on the same clock, so they are
            // discounted: time moves only when somebody beyond them sleeps, which is the
            // recognition under test.
            if (time.sleeperCount() > service->run().activeWorkers() + service->speech().activeWorkers())
                time.advance(100ms);
            // A short real sleep, which gives the worker the processor without moving virtual
            // time.
            std::this_thread::sleep_for(200us);
        }
        // Runs what the worker posted just before it ended, so that the language and the detected
        // language are up to date when the caller checks them.
        main->drain();
        return task.get();
    }

    // Each call as its kind and the language asked for, such as "detecting:en"; comparing the
    // whole list proves both the order of calls and that no further one was made.
    std::vector<std::string> kinds() const {
        std::vector<std::string> kinds;
        for (const auto& call : recognizer->calls()) kinds.push_back(call.kind + ":" + call.options.language);
        return kinds;
    }
};

// A detection that disagrees with the talk is checked by a second call locally, while the cloud is
// believed at once. Bulgarian in a Russian talk is the exception: there the cloud too is asked
// again, in Russian. The second call is made in the talk's language, so its text is ready for use
// if the talk keeps its language; if it switches, the first text stands.
TEST_F(InterpreterRecognition, DetectionKeepsTheTalksLanguageUnlessTheEvidenceIsClear) {
    struct Case {
        std::string name;
        bool cloud;
        std::string sourceLang;
        std::optional<std::string> talk;
        std::vector<Answer> answers;
        std::string text;
        std::vector<std::string> calls;
        // The language in force after the phrase, against the one found by detection: with a fixed
        // source the first is set and the second stays empty.
        std::optional<std::string> language;
        std::optional<std::string> detectedLang;
    };
    // The scores lie on both sides of the limit: with German at 0.65 the English talk and "Hello"
    // stay, with 0.7 exactly it switches to German and "Hallo".
    const Scores de065{{"de", 0.65}, {"en", 0.2}};
    const Scores de07{{"german", 0.7}, {"english", 0.2}};  // keyed by the recogniser's names
    const Scores de08{{"de", 0.8}, {"en", 0.1}};
    const std::vector<Case> cases = {
        {"fixed language",
         false,
         "de",
         std::nullopt,
         {Answer("Hallo")},
         "Hallo",
         {"transcribe:de"},
         "de",
         std::nullopt},
        {"first detection",
         false,
         "auto",
         std::nullopt,
         {detected("Bonjour", "fr")},
         "Bonjour",
         {"detecting:auto"},
         "fr",
         "fr"},
        {"second opinion 0.65 keeps",
         false,
         "auto",
         "en",
         {detected("Hallo", "de"), scored("Hello", de065)},
         "Hello",
         {"detecting:en", "languages:en"},
         "en",
         "en"},
        {"second opinion 0.7 switches",
         false,
         "auto",
         "en",
         {detected("Hallo", "de"), scored("Hello", de07)},
         "Hallo",
         {"detecting:en", "languages:en"},
         "de",
         "de"},
        {"second opinion 0.8 switches",
         false,
         "auto",
         "en",
         {detected("Hallo", "de"), scored("Hello", de08)},
         "Hallo",
         {"detecting:en", "languages:en"},
         "de",
         "de"},
        {"failing second opinion switches",
         false,
         "auto",
         "en",
         {detected("Hallo", "de"), Answer::failure()},
         "Hallo",
         {"detecting:en", "languages:en"},
         "de",
         "de"},
        {"cloud switches at once",
         true,
         "auto",
         "en",
         {detected("Hallo", "de")},
         "Hallo",
         {"detecting:en"},
         "de",
         "de"},
        {"unoffered code, talk known",
         false,
         "auto",
         "en",
         {detected("Salve", "la"), Answer("Hello again")},
         "Hello again",
         {"detecting:en", "transcribe:en"},
         "en",
         "en"},
        {"unoffered code, talk unknown",
         false,
         "auto",
         std::nullopt,
         {detected("Salve", "la")},
         "Salve",
         {"detecting:auto"},
         std::nullopt,
         std::nullopt},
        {"no code, talk unknown",
         false,
         "auto",
         std::nullopt,
         {Answer("Hm")},
         "Hm",
         {"detecting:auto"},
         std::nullopt,
         std::nullopt},
        {"bg with ы is Russian",
         false,
         "auto",
         "en",
         {detected("Мы были там", "bg")},
         "Мы были там",
         {"detecting:en"},
         "ru",
         "ru"},
        {"bg in a Russian talk: Russian wins",
         false,
         "auto",
         "ru",
         {detected("Беше там", "bg"), scored("Было там", {{"bg", 0.6}, {"ru", 0.3}})},
         "Было там",
         {"detecting:ru", "languages:ru"},
         "ru",
         "ru"},
        {"bg in a Russian talk: clear Bulgarian",
         false,
         "auto",
         "ru",
         {detected("Беше там", "bg"), scored("Было там", {{"bg", 0.75}, {"ru", 0.2}})},
         "Беше там",
         {"detecting:ru", "languages:ru"},
         "bg",
         "bg"},
        {"bg in a Russian talk, cloud",
         true,
         "auto",
         "ru",
         {detected("Беше там", "bg"), Answer("Было там")},
         "Было там",
         {"detecting:ru", "transcribe:ru"},
         "ru",
         "ru"},
        {"bg in a Russian talk, cloud fails",
         true,
         "auto",
         "ru",
         {detected("Беше там", "bg"), Answer::failure()},
         "Беше там",
         {"detecting:ru", "transcribe:ru"},
         "bg",
         "bg"},
        {"bg in an English talk",
         false,
         "auto",
         "en",
         {detected("Беше там", "bg"), scored("Was there", {{"bg", 0.9}, {"en", 0.05}})},
         "Беше там",
         {"detecting:en", "languages:en"},
         "bg",
         "bg"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Every case gets a new recogniser and run, so no language learnt in one case leaks into
        // the next. The answers are scripted after this, since the run may use one of its own for
        // the first phrase.
        runWith(test.cloud, test.sourceLang, test.talk);
        recognizer->script(test.answers);
        EXPECT_EQ(recognize(), test.text);
        EXPECT_EQ(kinds(), test.calls);
        // The options hold for every call, the second opinion included; none of them carries an
        // example text, as no case has an unpunctuated phrase worth asking again.
        for (const auto& call : recognizer->calls()) {
            EXPECT_FALSE(call.options.fast);
            EXPECT_TRUE(call.options.vad);
            EXPECT_TRUE(call.options.greedy);
            EXPECT_FALSE(call.options.after);
        }
        EXPECT_EQ(service->language(), test.language);
        EXPECT_EQ(service->detectedLang(), test.detectedLang);
    }
}

// The user's choice made while a detection is out outranks its result. In the table above, German
// detected in an English talk leads to a second call; here the text is taken as it came, with one
// call and no detected language.
TEST_F(InterpreterRecognition, ASourceFixedDuringDetectionKeepsTheDetectedTextAndLeavesTheLanguage) {
    runWith(false, "auto", "en");
    Answer slow = detected("Hallo", "de");
    slow.delay = 1s;
    recognizer->script({slow});
    auto task = Task<std::string>::spawn([this](std::stop_token stop) {
        return service->recognition().recognize(*recognizer, std::vector<float>(16000, 0.1f), stop);
    });
    // The detection must already be out when the source changes; otherwise the phrase would start
    // with a fixed language and there would be no detection to overtake.
    runUntil([&] { return recognizer->waiting() == 1; });
    service->setLanguages("en", std::nullopt);
    time.advance(1s);
    runUntil([&] { return task.done(); });
    EXPECT_EQ(task.get(), "Hallo");
    EXPECT_EQ(recognizer->calls().size(), 1u);
    EXPECT_EQ(service->language(), "en");
    EXPECT_EQ(service->detectedLang(), std::nullopt);
}

TEST_F(InterpreterRecognition, AnUnpunctuatedPhraseIsAskedAgainWithAPunctuatedExampleOnlyWhenItPays) {
    struct Case {
        std::string name;
        std::string provider;
        std::string language;  // the source language when the phrase comes
        bool waiting;          // another phrase waits for recognition
        // The answer to the second request; none means that no second request may be made.
        std::optional<std::string> second;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"punctuated again", "local", "en", false, marked, marked},
        {"one word different", "local", "en", false, "We went home after the short meeting today.", unmarked},
        {"still without marks", "local", "en", false, unmarked, unmarked},
        {"a phrase waits", "local", "en", true, std::nullopt, unmarked},
        {"the example is of another language", "local", "de", false, std::nullopt, unmarked},
        {"the model road", "cloud", "en", false, std::nullopt, unmarked},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        runWith(false, "en");
        // The recogniser stays the same local one in all cases, so the last case turns on the
        // provider setting alone.
        service->debugProvider.set(test.provider);
        // A punctuated phrase recognised earlier in the run is what later serves as the example.
        recognizer->script({Answer(example)});
        EXPECT_EQ(recognize(), example);
        // Changed only after the example was heard, so in the German case the example is English
        // and must not be offered.
        service->setLanguages(test.language, std::nullopt);
        if (test.waiting) {
            // Sound between two silences makes one phrase, which stays in the queue and so counts
            // as waiting.
            hear(silenceOf(16000));
            hear(toneOf(16000));
            hear(silenceOf(16000));
            ASSERT_EQ(service->intake().queue().size(), 1u);
        }
        recognizer->forget();
        // A second answer is scripted even where none is expected, so a needless request shows up
        // in the number of calls.
        recognizer->script({Answer(unmarked), Answer(test.second.value_or("unused"))});
        EXPECT_EQ(recognize(), test.text);
        const auto calls = recognizer->calls();
        ASSERT_EQ(calls.size(), test.second ? 2u : 1u);
        EXPECT_FALSE(calls[0].options.after);
        if (test.second) {
            EXPECT_EQ(calls[1].options.language, "en");
            EXPECT_EQ(calls[1].options.after, example);
        }
    }
}

// --- The pump ---

class RecognitionPump : public PumpFixture {
protected:
    void runOn(bool cloud) {
        prepare({}, cloud);
        fallback = replyOf({{"s", "Т.", true}});
        startRun("system", "en");
    }

    // The texts of the model calls; an empty list shows that nothing of a dropped phrase went on
    // to be translated.
    std::vector<std::string> turns() {
        std::vector<std::string> texts;
        for (const auto& call : asked()) texts.push_back(call.text);
        return texts;
    }
};

// The second phrase is longer than the first, so the sample counts tell which phrase each call was
// for. One turn from two calls shows that the empty text started none.
TEST_F(RecognitionPump, AnEmptyTextIsDroppedAndTheNextPhraseFollows) {
    runOn(false);
    recognizer->script({Answer(""), Answer("Hello there, how are you?")});
    phrase();
    phrase(2);
    const auto calls = recognizer->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_LT(calls[0].samples, calls[1].samples);
    ASSERT_EQ(turns().size(), 1u);
    EXPECT_NE(turns()[0].find("Hello there, how are you?"), std::string::npos);
    EXPECT_FALSE(service->asrBusy());
}

TEST_F(RecognitionPump, ACloudTimeOutRetriesThePhraseEvery2SecondsAndDropsItAtTheFourth) {
    runOn(true);
    // The fifth answer is reached only if the phrase is given up after exactly four tries.
    std::vector<Answer> answers(4, Answer::throwing(TransferFailure(CURLE_OPERATION_TIMEDOUT)));
    answers.push_back(Answer("Back again, all of us."));
    recognizer->script(answers);
    const auto start = time.now();
    phrase();
    EXPECT_EQ(service->message(), text("interp.cloudRetrying"));
    // The tries come at about 0, 2, 4 and 6 s and the last pause ends at 8 s, so 9 s would also
    // reveal a fifth try.
    elapse(9s);  // the pause after the fourth error too
    auto calls = recognizer->calls();
    ASSERT_EQ(calls.size(), 4u);
    for (std::size_t index = 1; index < calls.size(); ++index) {
        // Equal sample counts show that the same phrase is sent again, whole.
        EXPECT_EQ(calls[index].samples, calls[0].samples);
        EXPECT_EQ(calls[index].at - calls[index - 1].at, 2s);
    }
    EXPECT_LT(calls[0].at - start, 1s);
    EXPECT_NE(log().find("[interp] phrase of 1 s dropped: cloud recognition failed 4 times ("), std::string::npos)
        << log();
    EXPECT_TRUE(turns().empty());
    phrase();  // counted from 0 again: recognised at the first try, and the retry notice goes
    EXPECT_EQ(recognizer->calls().size(), 5u);
    EXPECT_EQ(service->message(), std::nullopt);
    EXPECT_EQ(turns().size(), 1u);
}

// Locally the count goes 1, 2 with a stop, then 1 again, so three time-outs give one stop. Unlike
// a transfer time-out in the cloud, this error drops the phrase at once without another try, and
// the run goes on listening.
TEST_F(RecognitionPump, TwoLocalTimeOutsInARowStopTheServerOnce) {
    for (const bool cloud : {false, true}) {
        SCOPED_TRACE(cloud ? "cloud: left running" : "local");
        runOn(cloud);
        recognizer->script(
            {Answer::throwing(TimeoutError()), Answer::throwing(TimeoutError()), Answer::throwing(TimeoutError())});
        phrase();
        EXPECT_EQ(service->message(), text("interp.asrTooSlow"));
        EXPECT_EQ(recognizer->stops(), 0);
        phrase();
        EXPECT_EQ(recognizer->stops(), cloud ? 0 : 1);
        phrase();  // the first of a new count
        EXPECT_EQ(recognizer->stops(), cloud ? 0 : 1);
        EXPECT_EQ(service->status(), InterpreterService::Status::listening);
        EXPECT_NE(log().find("[interp] phrase of 1 s dropped: recognition timed out"), std::string::npos);
        EXPECT_TRUE(turns().empty());
    }
}

// The run ends saying why the third failed, in the user's words: the server's status, not what it sent.
TEST_F(RecognitionPump, ThreeOtherFailuresInARowEndTheRunWithTheThirdsReason) {
    // The third failure carries a status and a raw body; only the status may reach the message,
    // while the body stays out of it.
    const Answer third = Answer::throwing(
        ModelError::keyed("err.whisperHttp", {{"status", "503"}, {"message", R"({"error":"third"})"}}));
    struct Case {
        std::string name;
        std::vector<Answer> answers;
        bool ends;
    };
    for (const auto& [name, answers, ends] : {
             Case{"three in a row", {Answer::failure("first"), Answer::failure("second"), third}, true},
             Case{"a success between",
                  {Answer::failure("first"), Answer::failure("second"), Answer("We are fine."),
                   Answer::failure("third"), Answer::failure("fourth")},
                  false},
         }) {
        SCOPED_TRACE(name);
        runOn(false);
        recognizer->script(answers);
        for (std::size_t index = 0; index < answers.size(); ++index) phrase();
        EXPECT_EQ(service->status(), ends ? InterpreterService::Status::error : InterpreterService::Status::listening);
        EXPECT_EQ(service->running(), !ends);
        if (ends) {
            EXPECT_EQ(service->message(),
                      text("interp.recognitionFailing", {{"error", text("interp.why.server", {{"status", "503"}})}}));
        }
        // A failure that does not end the run leaves its reason in the log, in both cases.
        EXPECT_NE(log().find("[interp] phrase of 1 s dropped: second"), std::string::npos);
    }
}

// The old answer takes 2 s and the new one 5 s, so the old one comes back while the new run's
// recognition is still out, the moment at which it could do harm.
TEST_F(RecognitionPump, AStopDuringARecognitionDropsTheAnswerAndLeavesTheNextRunAlone) {
    runOn(false);
    Answer old("Words of the old run.");
    old.delay = 2s;
    Answer current("Words of the new run.");
    current.delay = 5s;
    recognizer->script({old, current});
    phrase();
    ASSERT_EQ(recognizer->waiting(), 1);
    service->stop();
    startRun("system", "en");
    phrase();
    // Both calls are out at once: the new run does not wait for the old one's recognition to
    // return.
    ASSERT_EQ(recognizer->waiting(), 2);
    ASSERT_TRUE(service->asrBusy());
    elapse(2s);
    EXPECT_EQ(recognizer->waiting(), 1);
    EXPECT_TRUE(service->asrBusy());  // the old pump ended without touching the new run's flag
    EXPECT_TRUE(turns().empty());
    // With the 2 s before, 6 s have passed, enough for the new run's answer of 5 s; its words are
    // the only turn.
    elapse(4s);
    EXPECT_FALSE(service->asrBusy());
    ASSERT_EQ(turns().size(), 1u);
    EXPECT_NE(turns()[0].find("Words of the new run."), std::string::npos);
}

TEST_F(RecognitionPump, OnePumpAtATimeTakesThePhrasesInOrder) {
    runOn(false);
    Answer first("The first phrase is here.");
    first.delay = 1s;
    recognizer->script({first, Answer("The second phrase follows.")});
    phrase(1);
    phrase(2);  // its pump returns at once: one recognition runs
    EXPECT_EQ(recognizer->calls().size(), 1u);
    elapse(1s);
    const auto calls = recognizer->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_LT(calls[0].samples, calls[1].samples);
    // The second phrase is taken up the moment the first is done, 1 s after it began, without
    // waiting for new sound to wake the pump.
    EXPECT_EQ(calls[1].at - calls[0].at, 1s);
}

}  // namespace
}  // namespace tolvex::test
