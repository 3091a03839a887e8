/*
 * Checks the service's observable state without much of a run: what it reads from settings, when
 * its values announce a change, and the small decisions on language, voice and provider. Most
 * tests are tables whose rows build a fresh service, change one thing and compare the result.
 * Change signals are counted by told, which reaches a value through a changesOf function, so
 * values of different types fit into one table. A value set through set stays quiet when it is
 * equal to the old one, while assign and edit announce every call.
 */
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tolvex/InterpreterService/InterpreterFixture.hpp"

namespace tolvex::test {
namespace {

using Service = InterpreterService;

class InterpreterState : public InterpreterFixture {};

// A setting of the wrong type or an empty string is treated as absent. The target language falls
// back in two steps: first to "targetLanguage", then to "ru"; so an empty target with "fr" there
// gives "fr", and with 3 there gives "ru".
TEST_F(InterpreterState, TakesItsSourceAndLanguagesFromSettingsOfTheRightKindOnly) {
    struct Row {
        SettingsMap settings;
        std::string source, sourceLang, targetLang;
    };
    const std::vector<Row> rows{
        {{{"interpreterSource", ""}, {"interpreterSourceLang", ""}, {"interpreterTargetLang", ""}},
         "system",
         "auto",
         "ru"},
        {{{"interpreterSource", 5}, {"interpreterSourceLang", nlohmann::json::array({"de"})}}, "system", "auto", "ru"},
        {{{"interpreterSource", "mic:default"}, {"interpreterSourceLang", "de"}, {"interpreterTargetLang", "uk"}},
         "mic:default",
         "de",
         "uk"},
        {{{"interpreterTargetLang", ""}, {"targetLanguage", "fr"}}, "system", "auto", "fr"},
        {{{"interpreterTargetLang", true}, {"targetLanguage", 3}}, "system", "auto", "ru"},
        {{{"interpreterTargetLang", ""}, {"targetLanguage", ""}}, "system", "auto", "ru"},  // no empty target
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(nlohmann::json(row.settings).dump());
        build(row.settings);
        EXPECT_EQ(service->source(), row.source);
        EXPECT_EQ(service->sourceLang(), row.sourceLang);
        EXPECT_EQ(service->targetLang(), row.targetLang);
        EXPECT_EQ(service->status(), Service::Status::idle);
        // Before any sound the level bars hold their default value.
        EXPECT_EQ(service->levels(), Service::Levels{});
    }
}

// The change signal of one observed value of the service.
using ChangesOf = const ObservedSignal& (*)(const Service&);
// The parameter is a pointer to a member of the service. Every instance has the same plain
// signature whatever the type of that member, which is what lets a row store it as a ChangesOf.
template <auto value>
const ObservedSignal& changesOf(const Service& service) {
    return (service.*value).changes();
}

// How often a value's change was told while `change` ran.
int told(RecordingService& service, ChangesOf signal, const std::function<void(RecordingService&)>& change) {
    int count = 0;
    // The signal is observed only around the change itself, so what the preparation of a row
    // announced is not counted.
    const auto connection = QObject::connect(&signal(service), &ObservedSignal::changed, [&count] { ++count; });
    change(service);
    // The slot writes to the local count by reference, so it must be gone before this function
    // returns; a later change would otherwise write to a variable that no longer exists.
    QObject::disconnect(connection);
    return count;
}

// The rows come mostly in pairs, the same value expected to give 0 and a different one 1. Those
// using assign or edit, and the run counter, expect 1 even when nothing differs.
TEST_F(InterpreterState, TellsAChangeOnlyWhenTheValueDiffersExceptForTheRunningComponentsAndTheCounters) {
    const InterpretedSentence sentence{1, "Hello.", "Привет.", 0, true, std::nullopt};
    // Differs from the original in the revision number alone, which must be enough to make the
    // list count as changed.
    InterpretedSentence revised = sentence;
    revised.rev = 1;
    const Service::ResumeOffer offer{"s1", "Talk", 3, "2026-01-01T00:00:00Z"};
    Service::ResumeOffer moreSentences = offer;
    moreSentences.count = 4;
    // Created once outside the rows, so that both assignments in a row hand over the same object
    // and the announcement cannot come from a new pointer.
    const auto recognizer = std::make_shared<ScriptedRecognizer>();
    const auto helper = std::make_shared<FakeOutsound>(true, nullptr, nullptr);
    struct Row {
        std::string what;
        ChangesOf signal;
        // The first function prepares the value and runs uncounted; the second is the one
        // measured.
        std::function<void(RecordingService&)> before, change;
        int expected;
    };
    const auto nothing = [](RecordingService&) {};
    const std::vector<Row> rows{
        {"the same status", &changesOf<&Service::status>, nothing, [](auto& s) { s.setStatus(Service::Status::idle); },
         0},
        {"another status", &changesOf<&Service::status>, nothing, [](auto& s) { s.setStatus(Service::Status::error); },
         1},
        {"the same text", &changesOf<&Service::draft>, [](auto& s) { s.draft.set("a"); },
         [](auto& s) { s.draft.set("a"); }, 0},
        {"another text", &changesOf<&Service::draft>, [](auto& s) { s.draft.set("a"); },
         [](auto& s) { s.draft.set("b"); }, 1},
        {"the message shown again", &changesOf<&Service::message>, [](auto& s) { s.message.set("x"); },
         [](auto& s) { s.message.set("x"); }, 0},
        {"a message and none again", &changesOf<&Service::message>, nothing,
         [](auto& s) {
             // Setting and clearing are told separately, giving 2, although the value ends where
             // it began.
             s.message.set("x");
             s.message.set(std::nullopt);
         },
         2},
        {"the same flag", &changesOf<&Service::working>, nothing, [](auto& s) { s.working.set(false); }, 0},
        {"another flag", &changesOf<&Service::working>, nothing, [](auto& s) { s.working.set(true); }, 1},
        {"the same lag", &changesOf<&Service::lag>, [](auto& s) { s.lag.set(1.5); }, [](auto& s) { s.lag.set(1.5); },
         0},
        {"another lag", &changesOf<&Service::lag>, [](auto& s) { s.lag.set(1.5); }, [](auto& s) { s.lag.set(2.0); }, 1},
        {"an equal list of sentences", &changesOf<&Service::sentences>, [&](auto& s) { s.sentences.set({sentence}); },
         [&](auto& s) { s.sentences.set({sentence}); }, 0},
        {"a sentence revised", &changesOf<&Service::sentences>, [&](auto& s) { s.sentences.set({sentence}); },
         [&](auto& s) { s.sentences.set({revised}); }, 1},
        {"an equal transcript", &changesOf<&Service::transcript>, nothing,
         [](auto& s) { s.transcript.set(Interpreter::emptyTranscript()); }, 0},
        {"an equal offer", &changesOf<&Service::resumeOffer>, [&](auto& s) { s.resumeOffer.set(offer); },
         [&](auto& s) { s.resumeOffer.set(offer); }, 0},
        {"an offer of one more sentence", &changesOf<&Service::resumeOffer>, [&](auto& s) { s.resumeOffer.set(offer); },
         [&](auto& s) { s.resumeOffer.set(moreSentences); }, 1},
        {"the same recogniser", &changesOf<&Service::server>, [&](auto& s) { s.server.assign(recognizer); },
         [&](auto& s) { s.server.assign(recognizer); }, 1},
        {"the same helper", &changesOf<&Service::tap>, [&](auto& s) { s.tap.assign(helper); },
         [&](auto& s) { s.tap.assign(helper); }, 1},
        {"the run counter", &changesOf<&Service::session>, nothing, [](auto& s) { s.advanceSession(); }, 1},
        {"the level bars, unchanged", &changesOf<&Service::levels>, nothing, [](auto& s) { s.levels.assign({}); }, 1},
        {"the record edited in place", &changesOf<&Service::record>,
         [](auto& s) { s.record.set(InterpreterSession{.id = "s1"}); },
         [](auto& s) { s.record.edit([](std::optional<InterpreterSession>&) {}); }, 1},
        {"an equal record", &changesOf<&Service::record>, [](auto& s) { s.record.set(InterpreterSession{.id = "s1"}); },
         [](auto& s) { s.record.set(InterpreterSession{.id = "s1"}); }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh service for each row: several rows rely on the initial values, such as an idle
        // status and a working flag that is false.
        build();
        row.before(*service);
        EXPECT_EQ(told(*service, row.signal, row.change), row.expected);
    }
}

// Stopping without a run still advances the run counter, which is also how work begun for an
// earlier run can tell that it is out of date. The half-finished sentence is not lost: it moves
// from the open list to the final ones.
TEST_F(InterpreterState, StopOnAnIdleServiceAdvancesTheRunAndKeepsEverySentenceAsFinal) {
    InterpreterTranscript transcript = Interpreter::emptyTranscript();
    transcript.final = {{1, "One.", "Один.", 0, true, std::nullopt}};
    transcript.open = {{2, "Two", "Два", 0, false, std::nullopt}};
    transcript.nextId = 3;
    service->transcript.set(transcript);
    service->message.set("an earlier failure");
    const auto before = service->session();
    // The stop is made inside told, so the zero checked below proves that the status did not
    // flicker through another value on its way back to idle.
    const int statusTold = told(*service, &changesOf<&Service::status>, [](auto& s) { s.stop(); });
    EXPECT_EQ(service->session(), before + 1);
    EXPECT_EQ(statusTold, 0);
    EXPECT_EQ(service->status(), Service::Status::idle);
    EXPECT_TRUE(service->transcript().open.empty());
    // Sentence 1 was already final and sentence 2 was still open, so two are listed, in their old
    // order.
    ASSERT_EQ(service->sentences().size(), 2u);
    EXPECT_EQ(service->sentences()[1].id, 2);
    // Stopping leaves an older message standing.
    EXPECT_EQ(service->message(), "an earlier failure");
}

// Only a real boolean true turns the voice on; a missing setting and the string "yes" both count
// as off and stop the speech.
TEST_F(InterpreterState, SettingsReachTheSpeechQueueAsTheyAreSaved) {
    struct Row {
        SettingsMap settings;
        bool stopsSpeech;
    };
    const std::vector<Row> rows{
        {{}, true},
        {{{"interpreterTtsEnabled", "yes"}}, true},
        {{{"interpreterTtsEnabled", true}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(nlohmann::json(row.settings).dump());
        build(row.settings);
        // The generation moves when speech is stopped. It is read after build, so only the call to
        // syncSettings can change it.
        const int generation = service->speech().generation();
        service->syncSettings();
        EXPECT_EQ(service->speech().generation() != generation, row.stopsSpeech);
    }
}

// The update offer waits while the service is not idle: only no run and no error of one shown counts as idle.
TEST_F(InterpreterState, IsIdleOnlyWhileNoRunGoesOnAndNoErrorShows) {
    EXPECT_TRUE(service->isIdle()) << "before any run";
    startRun();
    ASSERT_EQ(service->status(), Service::Status::listening);
    EXPECT_FALSE(service->isIdle()) << "a listening run";
    service->stop();
    // Checked without settling: the service is idle as soon as stop returns.
    EXPECT_TRUE(service->isIdle()) << "after the run";
    for (const auto& [status, idle] : {std::pair{Service::Status::idle, true},
                                       {Service::Status::starting, false},
                                       {Service::Status::listening, false},
                                       {Service::Status::finishing, false},
                                       {Service::Status::error, false}}) {
        // Sets the status directly, without a run behind it, so the answer is shown to follow the
        // status alone.
        service->setStatus(status);
        EXPECT_EQ(service->isIdle(), idle) << static_cast<int>(status);
    }
}

// Numbers out of range are handled in two ways: a timeout is brought to the nearest bound, while a
// pause that is not positive is replaced by the default.
TEST_F(InterpreterState, ReadsItsNumbersWithinTheirBounds) {
    // The range is 5 to 600, so "2" becomes 5 and "1000" becomes 600. Text that is no number, an
    // empty string and no value at all give 30.
    const std::vector<std::pair<std::optional<std::string>, double>> timeouts{
        {"2", 5}, {"1000", 600}, {"45.5", 45.5}, {"soon", 30}, {"30s", 30}, {"", 30}, {std::nullopt, 30}};
    for (const auto& [text, seconds] : timeouts) {
        SCOPED_TRACE(text.value_or("(none)"));
        EXPECT_EQ(tolvex::InterpreterRecognition::transcribeTimeoutOf(text), seconds);
    }
    const std::vector<std::pair<nlohmann::json, double>> pauses{{0, 600}, {-5, 600}, {350, 350}, {"long", 600}};
    for (const auto& [value, ms] : pauses) {
        SCOPED_TRACE(value.dump());
        build({{"interpreterPauseMs", value}});
        EXPECT_EQ(service->intake().pauseMs(), ms);
        // The pause must also reach the options handed to the segmenter, since these decide where
        // phrases are cut.
        EXPECT_EQ(service->intake().segmenterOptions().pauseMs, ms);
    }
}

// The new language needs a score of at least 0.7 and more than the old one's. From "en" to "de",
// 0.7 against 0.2 switches and 0.69 does not, and 0.8 loses to 0.85. A new language without a
// score does not switch.
TEST_F(InterpreterState, TakesANewLanguageOnlyWhenItIsLikelyAndMoreLikelyThanTheOldOne) {
    struct Row {
        SpeechRecognizer::LanguageScores scores;
        bool switches;
    };
    // Scores may be keyed by code or by English name, so "german" has to be found for "de" and
    // "english" for "en".
    const std::vector<Row> rows{
        {{{"de", 0.7}, {"en", 0.2}}, true},           {{{"de", 0.69}, {"en", 0.2}}, false},
        {{{"de", 0.8}, {"en", 0.85}}, false},         {{{"en", 0.2}}, false},
        {{{"german", 0.9}, {"english", 0.05}}, true}, {{{"german", 0.75}, {"english", 0.8}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(nlohmann::json(row.scores).dump());
        EXPECT_EQ(tolvex::InterpreterRecognition::switchesLanguage("de", "en", row.scores), row.switches);
    }
}

TEST_F(InterpreterState, NoticesAMissingVoiceOnlyWhileVoiceOutputIsOn) {
    // The fixture's first service has voice output off, so a missing voice is of no interest.
    EXPECT_EQ(service->usage().voiceNotice("de"), std::nullopt);
    build({{"interpreterTtsEnabled", true}});
    // Makes sure the voice really is missing; with one installed, the next check would fail for an
    // unrelated reason.
    ASSERT_FALSE(state->models().voiceReady());
    EXPECT_EQ(service->usage().voiceNotice("de"), text("interp.noDownloadedVoiceNotice"));
}

// The voice that runs out of time is told until it answers again, when the standing notice comes back; a message
// that came in between stays.
TEST_F(InterpreterState, AVoiceThatRunsOutOfTimeIsToldUntilItAnswersAgain) {
    service->showNotice("the standing notice");
    // The callback that the service gave to its speech queue. Calling it by hand takes the place
    // of a voice that really runs late, and the reference stays good because the service is not
    // rebuilt in this test.
    const auto& late = service->speech().onVoiceLate;
    ASSERT_TRUE(late);
    late(true);
    EXPECT_EQ(service->message(), text("interp.voiceLate"));
    // The late text only covers the message. The notice beneath it is kept, and that is what
    // returns when the voice answers.
    EXPECT_EQ(service->notice(), "the standing notice");
    late(false);
    EXPECT_EQ(service->message(), "the standing notice");
    late(true);
    // Another message replaces the late text before the voice answers. The return of the notice
    // therefore depends on the late text still being shown.
    service->message.set("another message");
    late(false);
    EXPECT_EQ(service->message(), "another message");
}

// The forced value is not passed on as it is: "local" stays, and a name that is neither "local"
// nor "cloud" is read as "cloud".
TEST_F(InterpreterState, AForcedProviderOtherThanLocalIsTheCloud) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"local", "local"}, {"cloud", "cloud"}, {"openai", "cloud"}};
    for (const auto& [forced, used] : rows) {
        // One service serves all rows, so the provider has to follow the forced value at once,
        // without being built again.
        service->debugProvider.set(forced);
        EXPECT_EQ(service->usage().provider(), used) << forced;
    }
}

}  // namespace
}  // namespace tolvex::test
