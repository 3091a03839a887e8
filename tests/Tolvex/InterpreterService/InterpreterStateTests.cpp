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
        EXPECT_EQ(service->levels(), Service::Levels{});
    }
}

// How often a signal was told while `change` ran.
int told(RecordingService& service, void (Service::*signal)(), const std::function<void(RecordingService&)>& change) {
    int count = 0;
    const auto connection = QObject::connect(&service, signal, [&count] { ++count; });
    change(service);
    QObject::disconnect(connection);
    return count;
}

TEST_F(InterpreterState, TellsAChangeOnlyWhenTheValueDiffersExceptForTheRunningComponentsAndTheCounters) {
    const InterpretedSentence sentence{1, "Hello.", "Привет.", 0, true, std::nullopt};
    InterpretedSentence revised = sentence;
    revised.rev = 1;
    const Service::ResumeOffer offer{"s1", "Talk", 3, "2026-01-01T00:00:00Z"};
    Service::ResumeOffer moreSentences = offer;
    moreSentences.count = 4;
    const auto recognizer = std::make_shared<ScriptedRecognizer>();
    const auto helper = std::make_shared<FakeOutsound>(true, nullptr, nullptr);
    struct Row {
        std::string what;
        void (Service::*signal)();
        std::function<void(RecordingService&)> before, change;
        int expected;
    };
    const auto nothing = [](RecordingService&) {};
    const std::vector<Row> rows{
        {"the same status", &Service::statusChanged, nothing, [](auto& s) { s.setStatus(Service::Status::idle); }, 0},
        {"another status", &Service::statusChanged, nothing, [](auto& s) { s.setStatus(Service::Status::error); }, 1},
        {"the same text", &Service::draftChanged, [](auto& s) { s.setDraft("a"); }, [](auto& s) { s.setDraft("a"); },
         0},
        {"another text", &Service::draftChanged, [](auto& s) { s.setDraft("a"); }, [](auto& s) { s.setDraft("b"); }, 1},
        {"the message shown again", &Service::messageChanged, [](auto& s) { s.setMessage("x"); },
         [](auto& s) { s.setMessage("x"); }, 0},
        {"a message and none again", &Service::messageChanged, nothing,
         [](auto& s) {
             s.setMessage("x");
             s.setMessage(std::nullopt);
         },
         2},
        {"the same flag", &Service::workingChanged, nothing, [](auto& s) { s.setWorking(false); }, 0},
        {"another flag", &Service::workingChanged, nothing, [](auto& s) { s.setWorking(true); }, 1},
        {"the same lag", &Service::lagChanged, [](auto& s) { s.setLag(1.5); }, [](auto& s) { s.setLag(1.5); }, 0},
        {"another lag", &Service::lagChanged, [](auto& s) { s.setLag(1.5); }, [](auto& s) { s.setLag(2.0); }, 1},
        {"an equal list of sentences", &Service::sentencesChanged, [&](auto& s) { s.setSentences({sentence}); },
         [&](auto& s) { s.setSentences({sentence}); }, 0},
        {"a sentence revised", &Service::sentencesChanged, [&](auto& s) { s.setSentences({sentence}); },
         [&](auto& s) { s.setSentences({revised}); }, 1},
        {"an equal transcript", &Service::transcriptChanged, nothing,
         [](auto& s) { s.setTranscript(Interpreter::emptyTranscript()); }, 0},
        {"an equal offer", &Service::resumeOfferChanged, [&](auto& s) { s.setResumeOffer(offer); },
         [&](auto& s) { s.setResumeOffer(offer); }, 0},
        {"an offer of one more sentence", &Service::resumeOfferChanged, [&](auto& s) { s.setResumeOffer(offer); },
         [&](auto& s) { s.setResumeOffer(moreSentences); }, 1},
        {"the same recogniser", &Service::serverChanged, [&](auto& s) { s.setServer(recognizer); },
         [&](auto& s) { s.setServer(recognizer); }, 1},
        {"the same helper", &Service::tapChanged, [&](auto& s) { s.setTap(helper); },
         [&](auto& s) { s.setTap(helper); }, 1},
        {"the run counter", &Service::sessionChanged, nothing, [](auto& s) { s.advanceSession(); }, 1},
        {"the level bars, unchanged", &Service::levelsChanged, nothing, [](auto& s) { s.setLevels({}); }, 1},
        {"the record edited in place", &Service::recordChanged,
         [](auto& s) { s.setRecord(InterpreterSession{.id = "s1"}); },
         [](auto& s) { s.editRecord([](InterpreterSession&) {}); }, 1},
        {"an equal record", &Service::recordChanged, [](auto& s) { s.setRecord(InterpreterSession{.id = "s1"}); },
         [](auto& s) { s.setRecord(InterpreterSession{.id = "s1"}); }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        build();
        row.before(*service);
        EXPECT_EQ(told(*service, row.signal, row.change), row.expected);
    }
}

TEST_F(InterpreterState, StopOnAnIdleServiceAdvancesTheRunAndKeepsEverySentenceAsFinal) {
    InterpreterTranscript transcript = Interpreter::emptyTranscript();
    transcript.final = {{1, "One.", "Один.", 0, true, std::nullopt}};
    transcript.open = {{2, "Two", "Два", 0, false, std::nullopt}};
    transcript.nextId = 3;
    service->setTranscript(transcript);
    service->setMessage("an earlier failure");
    const auto before = service->session();
    const int statusTold = told(*service, &Service::statusChanged, [](auto& s) { s.stop(); });
    EXPECT_EQ(service->session(), before + 1);
    EXPECT_EQ(statusTold, 0);
    EXPECT_EQ(service->status(), Service::Status::idle);
    EXPECT_TRUE(service->transcript().open.empty());
    ASSERT_EQ(service->sentences().size(), 2u);
    EXPECT_EQ(service->sentences()[1].id, 2);
    EXPECT_EQ(service->message(), "an earlier failure");
}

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
    EXPECT_TRUE(service->isIdle()) << "after the run";
    for (const auto& [status, idle] : {std::pair{Service::Status::idle, true},
                                       {Service::Status::starting, false},
                                       {Service::Status::listening, false},
                                       {Service::Status::finishing, false},
                                       {Service::Status::error, false}}) {
        service->setStatus(status);
        EXPECT_EQ(service->isIdle(), idle) << static_cast<int>(status);
    }
}

TEST_F(InterpreterState, ReadsItsNumbersWithinTheirBounds) {
    const std::vector<std::pair<std::optional<std::string>, double>> timeouts{
        {"2", 5}, {"1000", 600}, {"45.5", 45.5}, {"soon", 30}, {"30s", 30}, {"", 30}, {std::nullopt, 30}};
    for (const auto& [text, seconds] : timeouts) {
        SCOPED_TRACE(text.value_or("(none)"));
        EXPECT_EQ(InterpreterRecognition::transcribeTimeoutOf(text), seconds);
    }
    const std::vector<std::pair<nlohmann::json, double>> pauses{{0, 600}, {-5, 600}, {350, 350}, {"long", 600}};
    for (const auto& [value, ms] : pauses) {
        SCOPED_TRACE(value.dump());
        build({{"interpreterPauseMs", value}});
        EXPECT_EQ(service->intake().pauseMs(), ms);
        EXPECT_EQ(service->intake().segmenterOptions().pauseMs, ms);
    }
}

TEST_F(InterpreterState, TakesANewLanguageOnlyWhenItIsLikelyAndMoreLikelyThanTheOldOne) {
    struct Row {
        SpeechRecognizer::LanguageScores scores;
        bool switches;
    };
    const std::vector<Row> rows{
        {{{"de", 0.7}, {"en", 0.2}}, true},           {{{"de", 0.69}, {"en", 0.2}}, false},
        {{{"de", 0.8}, {"en", 0.85}}, false},         {{{"en", 0.2}}, false},
        {{{"german", 0.9}, {"english", 0.05}}, true}, {{{"german", 0.75}, {"english", 0.8}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(nlohmann::json(row.scores).dump());
        EXPECT_EQ(InterpreterRecognition::switchesLanguage("de", "en", row.scores), row.switches);
    }
}

TEST_F(InterpreterState, NoticesAMissingVoiceOnlyWhileVoiceOutputIsOn) {
    EXPECT_EQ(service->usage().voiceNotice("de"), std::nullopt);
    build({{"interpreterTtsEnabled", true}});
    ASSERT_FALSE(state->voiceReady());
    EXPECT_EQ(service->usage().voiceNotice("de"), text("interp.noDownloadedVoiceNotice"));
}

// The voice that runs out of time is told until it answers again, when the standing notice comes back; a message
// that came in between stays.
TEST_F(InterpreterState, AVoiceThatRunsOutOfTimeIsToldUntilItAnswersAgain) {
    service->showNotice("the standing notice");
    const auto& late = service->speech().onVoiceLate;
    ASSERT_TRUE(late);
    late(true);
    EXPECT_EQ(service->message(), text("interp.voiceLate"));
    EXPECT_EQ(service->notice(), "the standing notice");
    late(false);
    EXPECT_EQ(service->message(), "the standing notice");
    late(true);
    service->setMessage("another message");
    late(false);
    EXPECT_EQ(service->message(), "another message");
}

TEST_F(InterpreterState, AForcedProviderOtherThanLocalIsTheCloud) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"local", "local"}, {"cloud", "cloud"}, {"openai", "cloud"}};
    for (const auto& [forced, used] : rows) {
        service->setDebugProvider(forced);
        EXPECT_EQ(service->usage().provider(), used) << forced;
    }
}

}  // namespace
}  // namespace tolvex::test
