/*
 * Checks how translation turns are asked for, applied, retried and dropped, with scripted replies
 * in place of the recogniser and the model. A test queues replies with `answers`, speaks with
 * `say` and moves the clock with `elapse`; `asked` then gives the requests with their text, time
 * and road. The model road answers in JSON with sentences marked finished or not, while the local
 * road gets plain text back for the text it sent. Tests that loop over cases call `prepare` before
 * each run, so that one case does not start from the state of the one before. Replies must be
 * queued before the speech that sets off the turn.
 */
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <set>
#include <tuple>

#include "Interpreter/InterpreterReply.hpp"
#include "Localization/ModelError.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Tolvex/InterpreterService/PumpFixture.hpp"
#include "support/MainQueuePing.hpp"
#include "support/RepeatedText.hpp"
#include "support/ThreadTime.hpp"

namespace tolvex::test {
namespace {

// Translation turns over a scripted recogniser and a scripted model in place of both model calls.
class InterpreterTranslation : public PumpFixture {};

// Both sentences go out in a single request on the model road. The unfinished one, "Как", is shown
// beside the finished one, and the service is idle again afterwards.
TEST_F(InterpreterTranslation, AGoodTurnAppliesTheReplyAndSpeaksFinishedSentencesOnce) {
    startRun();
    answers({{replyOf({{"Good morning.", "Доброе утро.", true}, {"How are", "Как", false}})}});
    say("Good morning. How are");
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_FALSE(asked()[0].local);
    EXPECT_NE(asked()[0].text.find("Good morning. How are"), std::string::npos);
    EXPECT_EQ(translations(), (std::vector<std::string>{"Доброе утро.", "Как"}));
    EXPECT_FALSE(service->working());
    EXPECT_FALSE(service->llmBusy());
}

TEST_F(InterpreterTranslation, AnswersOfAnEarlierRunOrLanguageAreNotApplied) {
    struct Case {
        std::string name;
        std::function<void()> meanwhile;
        std::size_t requests;  // the phrase is asked again only after a language change
        bool applied;
    };
    for (const auto& [name, meanwhile, requests, applied] : {
             Case{"stopped", [this] { service->stop(); }, 1, false},
             Case{"target changed", [this] { service->setLanguages(std::nullopt, "de"); }, 2, true},
         }) {
        SCOPED_TRACE(name);
        prepare();
        startRun();
        // The first reply takes 2 s, so the stop or the language change falls while its request is
        // still out. The second reply is used only if the phrase is asked again.
        answers({{replyOf({{"Late words.", "Поздно.", true}}), 2s}, {replyOf({{"Late words.", "Spät.", true}})}});
        say("Late words.");
        ASSERT_EQ(asked().size(), 1u);
        ASSERT_TRUE(service->llmBusy());
        meanwhile();
        // Noted before the late answer comes, to show below that its arrival does not change the
        // busy state of a stopped run.
        const bool busy = service->llmBusy();
        elapse(2s);
        EXPECT_EQ(asked().size(), requests);
        if (requests == 2) {
            EXPECT_NE(asked()[1].text.find("Target language: German"), std::string::npos);
        }
        // The late answer is dropped; a stopped run keeps the phrase as it was heard.
        EXPECT_EQ(translations(), applied ? std::vector<std::string>{"Spät."} : std::vector<std::string>{""});
        if (!applied) {
            ASSERT_EQ(service->sentences().size(), 1u);
            EXPECT_EQ(service->sentences()[0].source, "Late words.");
            EXPECT_EQ(service->sentences()[0].lost, PhraseLoss::untranslated);
            EXPECT_EQ(service->llmBusy(), busy);
        }
    }
}

// A reply with Latin words left in the Russian text is usable, so a second request is worth making
// only while nothing else waits. A reply wholly in the wrong language is asked again even when the
// recogniser is busy.
TEST_F(InterpreterTranslation, LatinWordsAreAskedAgainOnlyWhenIdleAndABetterSecondReplyWins) {
    const std::string latin = replyOf({{"We bought a laptop.", "Мы купили новый laptop вчера.", true}});
    const std::string russian = replyOf({{"We bought a laptop.", "Мы купили новый ноутбук вчера.", true}});
    const std::string english = replyOf({{"We bought a laptop.", "We bought a new laptop yesterday.", true}});
    struct Case {
        std::string name;
        std::vector<ModelReply> replies;
        bool busyRecognizer;
        std::size_t requests;
        std::string shown;
    };
    // The second reply replaces the first only when it is better: "ноутбук" wins over "laptop",
    // while a second "laptop" is no improvement and leaves the text as it was.
    for (const auto& [name, replies, busyRecognizer, requests, shown] : {
             Case{"idle: asked again, the better reply wins",
                  {{latin, 50ms}, {russian}},
                  false,
                  2,
                  "Мы купили новый ноутбук вчера."},
             Case{"idle: an equal second reply is ignored",
                  {{latin, 50ms}, {latin}},
                  false,
                  2,
                  "Мы купили новый laptop вчера."},
             Case{
                 "a phrase being recognised: not asked again", {{latin, 1s}}, true, 1, "Мы купили новый laptop вчера."},
             Case{"wrong language: always asked again",
                  {{english, 1s}, {russian}},
                  true,
                  2,
                  "Мы купили новый ноутбук вчера."},
         }) {
        SCOPED_TRACE(name);
        prepare();
        startRun();
        answers(replies);
        if (busyRecognizer) {
            ScriptedRecognizer::Answer slow("Still talking about it.");
            // Far longer than the 1 s the model takes, so the recogniser is still busy with the
            // second phrase when the first one's answer is judged.
            slow.delay = 10s;
            recognizer->script({ScriptedRecognizer::Answer("We bought a laptop."), slow});
            phrase();
            phrase();
            elapse(1s);  // the answer comes while the second phrase is being recognised
        } else {
            // The answer comes once the recognition pump has let go: with no time between, the turn may read it
            // while the pump is still about to say it is idle.
            say("We bought a laptop.");
            elapse(50ms);
        }
        ASSERT_EQ(asked().size(), requests);
        if (requests == 2) {
            // The repeated request is not a plain copy of the first: it tells the model to answer
            // again.
            EXPECT_NE(asked()[1].text.find("Answer again"), std::string::npos);
        }
        ASSERT_FALSE(service->sentences().empty());
        EXPECT_EQ(service->sentences().front().translation, shown);
    }
}

TEST_F(InterpreterTranslation, AnUnreadableAnswerQueuesThePhraseAgainOnce) {
    startRun();
    answers({{"no json here"}, {"still none"}});
    say("Something worth translating here.");
    EXPECT_EQ(service->message(), text("interp.modelFailed"));
    ASSERT_EQ(asked().size(), 1u);
    // The unreadable answer has put the phrase back, and the pause after a first failure is 3 s,
    // so the second request goes out just at the end of this step.
    elapse(3s);
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked()[1].at - asked()[0].at, 3s);  // after a failure the next turn waits
    elapse(10s);
    EXPECT_EQ(asked().size(), 2u);  // the same phrase failing twice is let go
    EXPECT_TRUE(service->translation().queue().empty());
}

TEST_F(InterpreterTranslation, ATurnWithoutAnswerShowsWhyAndPutsThePhraseBack) {
    struct Case {
        std::string name;
        ModelReply reply;
        std::string message;
    };
    for (const auto& [name, reply, message] : {
             // The 13 s delay lies beyond the 12 s limit for a turn, so this reply arrives only
             // after the turn has been given up.
             Case{"time-out", {replyOf({{"a", "b", true}}), 13s}, "interp.modelSlow"},
             Case{"no answer", {std::nullopt}, "interp.modelRetrying"},
             Case{"failure", {std::nullopt, {}, true}, "interp.modelRetrying"},
         }) {
        SCOPED_TRACE(name);
        prepare();
        startRun();
        answers({reply, {replyOf({{"Once more please.", "Ещё раз.", true}})}});
        say("Once more please.");
        // Only the delayed case needs time to fail; the other two have already failed when `say`
        // returns.
        elapse(reply.delay > 0s ? 12s : 0s);
        EXPECT_EQ(service->message(), text(message, {{"seconds", message == "interp.modelSlow" ? "30" : "3"}}));
        EXPECT_EQ(service->translation().queue(), std::vector<std::string>{"Once more please."});
        // In the time-out case this runs from 12 s to 15 s, so the old answer due at 13 s arrives
        // during the pause. It must not be applied: the only translation afterwards is that of the
        // second request.
        elapse(3s);
        EXPECT_EQ(asked().size(), 2u);
        EXPECT_EQ(translations(), std::vector<std::string>{"Ещё раз."});
        EXPECT_EQ(service->message(), std::nullopt);
    }
}

// A translator that keeps failing is asked again after 3, 6 and 12 seconds, speech that comes meanwhile waiting
// with the phrase; then the text stays as it was heard, marked, and the next phrase is translated as usual.
TEST_F(InterpreterTranslation, AFailingTranslatorIsAskedAgainAfterGrowingPausesThreeTimesThenLetGo) {
    struct Case {
        std::string name;
        bool local;
        ModelReply failure;
        std::string message;  // after the first failure
    };
    for (const auto& [name, local, failure, message] : {
             Case{"model road, no answer", false, {std::nullopt}, text("interp.modelRetrying", {{"seconds", "3"}})},
             Case{"local road, failure",
                  true,
                  {std::nullopt, {}, true},
                  text("interp.localFailed", {{"error", text("interp.why.other")}})},
         }) {
        SCOPED_TRACE(name);
        prepare();
        if (local) useLocalModel();
        startRun();
        // Four failures cover the first request and its three retries, so the retries cannot end
        // early through a success.
        answers(std::vector<ModelReply>(4, failure));
        say("The meeting starts at ten.");
        ASSERT_EQ(asked().size(), 1u);
        EXPECT_EQ(service->message(), message);
        elapse(1s);
        say("Bring your notes.");
        // With the second before it this makes 2.9 s, just short of the first pause of 3 s. The
        // new phrase must not have caused a request of its own.
        elapse(1900ms);
        EXPECT_EQ(asked().size(), 1u) << "new speech does not cut the pause short";
        elapse(60s);
        const auto calls = asked();
        ASSERT_EQ(calls.size(), 4u);
        std::vector<Clock::Duration> after;
        for (const auto& call : calls) after.push_back(call.at - calls[0].at);
        // Times since the first request, each pause added to the one before: 3, then 3 + 6 = 9,
        // then 9 + 12 = 21 s. The minute that has passed leaves room for a fifth request, which
        // must not come.
        EXPECT_EQ(after, (std::vector<Clock::Duration>{0s, 3s, 9s, 21s}));
        EXPECT_NE(calls[1].text.find("Bring your notes."), std::string::npos) << calls[1].text;
        EXPECT_EQ(service->message(), text("interp.modelFailed"));

        answers({{local ? std::optional<std::string>("Спасибо.") : replyOf({{"Thank you.", "Спасибо.", true}})}});
        say("Thank you.");
        // Giving up on a phrase also ends its pauses: the fifth request goes out without waiting
        // and its success clears the message.
        ASSERT_EQ(asked().size(), 5u) << "the next phrase is asked at once";
        std::vector<std::tuple<std::string, std::string, std::optional<PhraseLoss>>> lines;
        for (const auto& sentence : service->sentences())
            lines.emplace_back(sentence.source, sentence.translation, sentence.lost);
        // The phrase that came during the pause was joined to the failing one, so the two are
        // given up together as one line with an empty translation and the loss mark.
        EXPECT_EQ(lines,
                  (decltype(lines){{"The meeting starts at ten. Bring your notes.", "", PhraseLoss::untranslated},
                                   {"Thank you.", "Спасибо.", std::nullopt}}));
        EXPECT_EQ(service->message(), std::nullopt);
    }
}

TEST_F(InterpreterTranslation, LanguageChangesSaveTheChoiceAndFreezeTheTranscriptOnANewTarget) {
    struct Case {
        std::string name;
        // An empty optional leaves that side of the language pair as it is, which is why the saved
        // choice is checked below only for the side that was given.
        std::optional<std::string> source, target;
        std::optional<std::string> language;
        std::int64_t generations;
    };
    for (const auto& [name, source, target, language, generations] : {
             Case{"detect", "auto", std::nullopt, std::nullopt, 0},
             Case{"fixed source", "de", std::nullopt, "de", 0},
             Case{"target only", std::nullopt, "fr", "en", 1},
         }) {
        SCOPED_TRACE(name);
        prepare({{"interpreterSourceLang", "en"}});
        answers({{replyOf({{"One.", "Раз.", true}, {"Two", "Два", false}})}});
        startRun("system", "auto");
        say("One. Two");
        service->setLanguages("en", std::nullopt);  // a detected language, then the change under test
        // Read after the preparing call, so that only the change under test is counted.
        const auto before = service->translation().languageGeneration();
        service->setLanguages(source, target);
        EXPECT_EQ(service->language(), language);
        EXPECT_EQ(service->detectedLang(), std::nullopt);
        EXPECT_EQ(service->translation().languageGeneration() - before, generations);
        // "Two" is unfinished and so stays in the open part after a change of source. A new target
        // starts a new generation and leaves nothing open, so old and new target languages do not
        // mix in text still being revised.
        EXPECT_EQ(service->transcript().open.empty(), generations == 1);
        if (source) {
            EXPECT_EQ(state->settings().store().string("interpreterSourceLang"), source);
        }
        if (target) {
            EXPECT_EQ(state->settings().store().string("interpreterTargetLang"), target);
        }
        EXPECT_EQ(service->message(), std::nullopt);
    }
}

// The first answer is blank, so "One." gets a line but is never marked as spoken. Only the second
// sentence's id is in the set, and a further `speakNew` leaves the set unchanged.
TEST_F(InterpreterTranslation, FinishedSentencesAreSpokenOnceAndOnlyWithAText) {
    useLocalModel();
    startRun();
    answers({{"   "}, {"Два."}});
    say("One.");
    say("Two.");
    ASSERT_EQ(service->sentences().size(), 2u);
    EXPECT_EQ(service->voiceFeed().spokenIds(), (std::set<std::int64_t>{service->sentences()[1].id}));
    service->voiceFeed().speakNew();
    EXPECT_EQ(service->voiceFeed().spokenIds(), (std::set<std::int64_t>{service->sentences()[1].id}));
}

// The answer is read on the turn's worker. Four megabytes, as a looping model may give, take the main thread 150 ms
// in one go if it reads them, and some 60 ms to take the read reply. A loaded machine stretches the time on the clock
// by the waits for a processor, and the processor time too, less so: the bound is on the main thread's processor
// time between two pings, against what reading the answer takes this machine at this time (90 ms here).
TEST_F(InterpreterTranslation, FourMegabytesOfAnswerAreReadAndAppliedWhileTheMainThreadAnswers) {
    startRun();
    // The passage is 148 characters long, so 28,000 of them come to 4,144,000, the four megabytes
    // in the test's name.
    const std::string megabytes = repeated(
        "When we finally reached the old station in the rain, the last train had already left, and nobody on the "
        "platform knew when the next one would come. ",
        28'000);
    const std::string answer = replyOf({{"Good morning.", megabytes, true}});
    // Reading the same answer once on this thread gives the yardstick for the limit below, so the
    // limit follows the speed of the machine instead of being a fixed number. The assertion also
    // makes sure that the answer can be read at all.
    const auto before = threadTime();
    ASSERT_TRUE(Interpreter::parseInterpreterReply(answer));
    const auto reading = threadTime() - before;
    answers({{answer}});
    MainQueuePing::Duration busy{}, waited{};
    {
        // Lives only while the phrase is spoken and answered, so the checks that follow do not add
        // to the measured times.
        MainQueuePing ping(*main);
        say("Good morning.");
        busy = ping.longestBusy();
        waited = ping.longestWait();
    }
    const auto ms = [](MainQueuePing::Duration duration) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) + " ms";
    };
    EXPECT_LT(busy, reading) << ms(busy) << " at work, reading takes " << ms(reading);
    EXPECT_LT(waited, 2s) << ms(waited);
    ASSERT_EQ(translations().size(), 1u);
    // The repeated passage ends in a space, which is cut off when the reply is taken, hence one
    // character less.
    EXPECT_EQ(translations()[0].size(), megabytes.size() - 1) << "trimmed";
}

// Clearing without a run must leave no record, no offer to resume and no saved session. Clearing
// during a run does leave a record.
TEST_F(InterpreterTranslation, ClearWhileIdleMakesNoSessionRecord) {
    service->clear();
    EXPECT_EQ(service->record(), std::nullopt);
    EXPECT_EQ(service->resumeOffer(), std::nullopt);
    EXPECT_EQ(service->liveSession().sessionSaves(), std::nullopt);
    startRun();
    service->clear();
    EXPECT_TRUE(service->record().has_value());
}

// The local road sends only the finished sentence and holds back the rest, "And then we", as
// pending text that is also shown as the draft. Once the speaker pauses, the closing turn sends
// that rest even though it has no sentence end, and both become empty.
TEST_F(InterpreterTranslation, TheLocalRoadSendsWholeSentencesAndTheClosingTurnTheRest) {
    useLocalModel();
    startRun();
    answers({{"Мы пришли домой."}, {"и потом мы"}});
    say("We came home. And then we");
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_TRUE(asked()[0].local);
    EXPECT_EQ(asked()[0].text, "We came home.");
    EXPECT_EQ(service->translation().localPending(), "And then we");
    EXPECT_EQ(service->draft(), "And then we");
    EXPECT_EQ(translations(), std::vector<std::string>{"Мы пришли домой."});
    EXPECT_FALSE(service->llmBusy());
    hear(silenceOf(16000));  // the pause after the speech asks for the closing turn
    elapse(500ms);
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked()[1].text, "And then we");
    EXPECT_EQ(service->translation().localPending(), "");
    EXPECT_EQ(service->draft(), "");
}

TEST_F(InterpreterTranslation, ALocalAnswerAfterASecondIsTakenAtOnce) {
    useLocalModel();
    startRun();
    answers({{"Готово.", 1s}});
    say("It is done.");
    // A point in time here; within this test the name hides the fixture's `asked()`.
    const auto asked = time.now();
    // Ends at the very moment the answer is due. No further time is given, so the translation must
    // be in place without waiting for a later tick.
    elapse(1s);
    EXPECT_EQ(translations(), std::vector<std::string>{"Готово."});
    EXPECT_EQ(time.now() - asked, 1s);
}

TEST_F(InterpreterTranslation, ALocalFailureKeepsThePhraseForTheNextTurn) {
    useLocalModel();
    startRun();
    answers({{std::nullopt, {}, true}, {"Снова."}});
    say("Again.");
    // A failure on the local road is told with its own message and reason, while the phrase goes
    // back to the pending text and stays visible as the draft.
    EXPECT_EQ(service->message(), text("interp.localFailed", {{"error", text("interp.why.other")}}));
    EXPECT_EQ(service->translation().localPending(), "Again.");
    EXPECT_EQ(service->draft(), "Again.");
    elapse(3s);
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked()[1].text, "Again.");
    EXPECT_EQ(translations(), std::vector<std::string>{"Снова."});
}

TEST_F(InterpreterTranslation, ALocalTranslationCutOffIsToldAsTheModelRoadTellsItAndThePhraseWaits) {
    useLocalModel();
    startRun();
    // The fourth field marks the translation as cut off, which is not the same as the failure flag
    // before it. The message is then the one for retrying, not the one for a local failure, and no
    // partial text is shown.
    answers({{std::nullopt, {}, false, true}, {"Мы поедем завтра в девять."}});
    say("We leave tomorrow at nine.");
    EXPECT_EQ(service->message(), text("interp.modelRetrying", {{"seconds", "3"}}));
    EXPECT_TRUE(service->sentences().empty());
    EXPECT_EQ(service->translation().localPending(), "We leave tomorrow at nine.");
    elapse(3s);
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(translations(), std::vector<std::string>{"Мы поедем завтра в девять."});
}

TEST_F(InterpreterTranslation, ALocalAnswerWithoutTextKeepsThePhraseAsHeardAndSaysSo) {
    useLocalModel();
    startRun();
    // An empty text is an answer, unlike a missing one, so the phrase is not queued again: it gets
    // its line at once, with the loss mark.
    answers({{""}});
    say("We came home very late.");
    ASSERT_EQ(service->sentences().size(), 1u);
    EXPECT_EQ(service->sentences().front().source, "We came home very late.");
    EXPECT_EQ(service->sentences().front().lost, PhraseLoss::untranslated);
    EXPECT_EQ(service->message(), text("interp.modelFailed"));
    elapse(10s);
    EXPECT_EQ(asked().size(), 1u);  // the client asked twice already
}

TEST_F(InterpreterTranslation, AClosingTurnWithoutReplyIsAskedAgainThreeTimes3SecondsApart) {
    startRun();
    answers({{replyOf({{"We were talking", "Мы говорили", false}})}});
    say("We were talking");
    hear(silenceOf(16000 * 20));  // a long pause: the tick asks for closing turns, which get no reply
    elapse(15s);
    std::vector<Clock::Instant> closing;
    for (const auto& call : asked())
        if (call.text.find("The speaker has stopped") != std::string::npos) closing.push_back(call.at);
    ASSERT_EQ(closing.size(), 4u);
    for (std::size_t index = 1; index < closing.size(); ++index) EXPECT_GE(closing[index] - closing[index - 1], 3s);
}

TEST_F(InterpreterTranslation, TheNextTurnFollowsAtOnceAfterAGoodTurnLaterAfterAFailureAndNotAfterAStop) {
    struct Case {
        std::string name;
        std::optional<std::string> first;  // the answer to the first turn
        bool stop;                         // the run stops right after it
        // The pause between the end of the first turn and the second request; empty when no second
        // request may come.
        std::optional<Clock::Duration> next;
    };
    for (const auto& [name, first, stop, next] : {
             Case{"good", replyOf({{"One.", "Раз.", true}}), false, 0s},
             Case{"failed", std::nullopt, false, 3s},
             Case{"failed, then stopped", std::nullopt, true, std::nullopt},
         }) {
        SCOPED_TRACE(name);
        prepare();
        startRun();
        // Answers requests beyond the scripted one, so the second turn succeeds and brings no
        // retries that would spoil the count.
        fallback = replyOf({{"Two.", "Два.", true}});
        // The second phrase comes while the first turn waits for its answer.
        answers({{first, 1s}});
        say("One.");
        say("Two.");
        elapse(1s);
        if (stop) service->stop();
        elapse(5s);
        const auto calls = asked();
        ASSERT_EQ(calls.size(), next ? 2u : 1u);
        if (next) {
            // The first answer takes 1 s and the pause is counted from there: the second request
            // comes 1 s after the first when that one was good, and 1 + 3 = 4 s after it when it
            // failed.
            EXPECT_EQ(calls[1].at - calls[0].at, 1s + *next);
        }
    }
}

// A finished sentence moves to the final part when the source is the system's sound or when the
// voice is on; with a microphone and no voice it stays open to revision. "Two" is unfinished, so
// at most one sentence is final, though both are shown in every case.
TEST_F(InterpreterTranslation, FinishedSentencesFreezeWithTheSystemSourceOrTheVoiceOn) {
    struct Case {
        std::string source;
        bool voice;
        bool frozen;
    };
    for (const auto& [source, voice, frozen] :
         {Case{"system", false, true}, Case{"mic:default", false, false}, Case{"mic:default", true, true}}) {
        SCOPED_TRACE(source + (voice ? " with the voice" : ""));
        prepare({{"interpreterTtsEnabled", voice}});
        startRun(source);
        answers({{replyOf({{"One.", "Раз.", true}, {"Two", "Два", false}})}});
        say("One. Two", source != "system");
        EXPECT_EQ(service->transcript().final.size(), frozen ? 1u : 0u);
        EXPECT_EQ(service->sentences().size(), 2u);
    }
}

TEST_F(InterpreterTranslation, PhrasesWaitForARecogniser) {
    startRun();
    // Without a recogniser the phrase must be kept in the intake queue, not lost, and no
    // recognition may be tried.
    service->server.assign(nullptr);
    answers({{replyOf({{"Hello there.", "Привет.", true}})}});
    say("Hello there.");
    EXPECT_EQ(service->intake().queue().size(), 1u);
    EXPECT_TRUE(recognizer->calls().empty());
    service->server.assign(recognizer);
    phrase();
    // One call for the phrase that was waiting and one for the phrase just spoken, after which the
    // queue is empty.
    EXPECT_EQ(recognizer->calls().size(), 2u);
    EXPECT_TRUE(service->intake().queue().empty());
}

}  // namespace
}  // namespace tolvex::test
