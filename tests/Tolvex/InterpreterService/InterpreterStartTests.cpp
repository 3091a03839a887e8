/*
 * Checks what a start of the interpreter sets up, what it leaves behind when it fails, and what
 * the regular tick does once a run listens. Tests arrange settings, models, permission and fakes
 * first, then call startRun, because the start reads them at that moment. A failed start must end
 * in an error with nothing left open, while a good one has a recogniser, a helper and perhaps a
 * microphone. The later tests feed counted samples, 16000 to the second, and let time pass, so
 * that the thresholds of muting, silence, pauses and logging can be hit from both sides.
 */
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Text/Trim.hpp"
#include "Tolvex/InterpreterService/InterpreterFixture.hpp"

namespace tolvex::test {
namespace {

using Service = InterpreterService;

class InterpreterStart : public InterpreterFixture {};

// One row for each cause, all checked for the same end state: error status, the cause in the
// message, and no microphone, helper or recogniser left.
TEST_F(InterpreterStart, AFailedStartEndsInAnErrorThatSaysWhy) {
    struct Row {
        std::string what;
        std::string source;
        // Runs after build and before the start, so it changes the service that the row is about
        // to start.
        std::function<void()> arrange;
        std::function<std::string()> message;
        bool modelMissing = false;
        bool stopped = true;  // the failure stopped the run (the run counter moved twice)
        // The missing voice-activity model is the one failure here that also sets off a download;
        // a missing recognition model does not.
        int detectorDownloads = 0;
    };
    const TempDir emptyHelpers;
    const std::vector<Row> rows{
        {"no recognition model", "system",
         [&] {
             state->settings().store().save({{"interpreterProvider", "local"}});
             service->recognition().recognizerForTesting = nullptr;
             // The first argument is the recognition model, the second the voice-activity model.
             installModels(false, true);
         },
         [&] { return text("interp.modelMissing"); }, true, false},
        {"no voice-activity model for cloud recognition", "system",
         [&] {
             state->settings().store().save({{"interpreterProvider", "cloud"}});
             service->recognition().recognizerForTesting = nullptr;
             installModels(true, false);
         },
         [&] { return text("interp.vadMissing"); }, true, false, 1},
        {"no whisper-server", "system",
         [&] {
             state->settings().store().save({{"interpreterProvider", "local"}});
             service->recognition().recognizerForTesting = nullptr;
             installModels(true, true);
             // Both models are installed here, so the start gets past the model check and fails on
             // the program, which it cannot find in an empty directory.
             HelperBinaries::directory = emptyHelpers.path();
         },
         [&] {
             return text("err.helperMissing", {{"name", "whisper-server"}});
         }},
        {"no outsound", "system", [&] { outsound.reset(); },
         [&] {
             // Two texts nested: the missing program is the reason given inside the message about
             // capturing.
             return text("interp.outsoundFailed", {{"error", text("err.helperMissing", {{"name", "outsound"}})}});
         }},
        {"outsound does not start", "system", [&] { tapFailure = true; },
         [&] {
             return text("interp.outsoundFailed",
                         {{"error", std::make_error_code(std::errc::no_such_file_or_directory).message()}});
         }},
        {"microphone refused", "mic:default",
         [&] {
             allowed = false;
             granted = false;
         },
         [&] { return text("voice.noMicrophone"); }},
        {"microphone does not start", "mic:default", [&] { mic->failure = ModelError("no input device"); },
         [&] {
             return text("interp.micError", {{"error", "no input device"}});
         }},
        {"recogniser does not prepare", "system",
         [&] { service->recognition().recognizerForTesting = std::make_shared<UnpreparedRecognizer>(); },
         [&] {
             return text("interp.recognitionNotStarted", {{"error", text("interp.why.other")}});
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Rows change these values outside the service, so they are put back before the next
        // build. Otherwise a refused permission or a failing helper would hide the cause that the
        // next row is about.
        outsound = std::filesystem::path("/opt/outsound");
        tapFailure = false;
        allowed = granted = true;
        HelperBinaries::directory.reset();
        build();
        row.arrange();
        // Read after the arrangement, so only the start and its failure are counted.
        const auto before = service->session();
        startRun(row.source);
        EXPECT_EQ(service->status(), Service::Status::error);
        EXPECT_EQ(service->message(), row.message());
        EXPECT_EQ(service->modelMissing(), row.modelMissing);
        EXPECT_FALSE(service->running());
        // The start moves the counter once and stopping the failed run moves it again: 2. The two
        // rows with a missing model fail before there is a run to stop: 1.
        EXPECT_EQ(service->session(), before + (row.stopped ? 2 : 1));
        EXPECT_EQ(state->models().detectorDownloads, row.detectorDownloads);
        EXPECT_FALSE(service->micRunning());
        EXPECT_FALSE(service->tap());
        EXPECT_FALSE(service->server());
    }
}

TEST_F(InterpreterStart, AStartListensToTheComputersSoundWithTheRecogniserPrepared) {
    startRun("system", "de");
    EXPECT_EQ(service->status(), Service::Status::listening);
    EXPECT_TRUE(service->running());
    // The very recogniser the fixture supplied, not merely one like it.
    EXPECT_EQ(service->server(), recognizer);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_TRUE(tap().capture);
    EXPECT_EQ(service->language(), "de");
    EXPECT_EQ(service->message(), std::nullopt);
    ASSERT_TRUE(service->record());
    EXPECT_EQ(service->record()->sourceLang, "de");
    EXPECT_EQ(service->record()->targetLang, "ru");
    // Starting also stores the choices, so the settings must now hold the source and both
    // languages of this run.
    const auto saved = config();
    EXPECT_EQ(saved["interpreterSource"], "system");
    EXPECT_EQ(saved["interpreterSourceLang"], "de");
    EXPECT_EQ(saved["interpreterTargetLang"], "ru");
    EXPECT_EQ(mic->startCount(), 0);
}

// The part after "mic:" names the device. "default" and an empty name both mean no particular
// device and arrive as nullopt, while "mic:usb-7" arrives as "usb-7".
TEST_F(InterpreterStart, AMicrophoneStartCapturesItsDeviceBesideAPlayOnlyHelper) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> rows{
        {"mic:default", std::nullopt}, {"mic:", std::nullopt}, {"mic:usb-7", "usb-7"}};
    for (const auto& [source, device] : rows) {
        SCOPED_TRACE(source);
        build();
        startRun(source);
        EXPECT_EQ(service->status(), Service::Status::listening);
        EXPECT_TRUE(service->micRunning());
        ASSERT_EQ(mic->devices.size(), 1u);
        EXPECT_EQ(mic->devices[0], device);
        ASSERT_EQ(taps.size(), 1u);
        EXPECT_FALSE(tap().capture);
        // Permission is already there, so nobody is asked.
        EXPECT_EQ(permissionRequests, 0);
    }
}

// The same helper failure ends a run that captures the computer's sound. Here the microphone does
// the capturing, so only the voice is lost and the run goes on.
TEST_F(InterpreterStart, AHelperThatCannotPlayBesideTheMicrophoneLeavesTheRunListeningWithoutAVoice) {
    build({{"interpreterTtsEnabled", true}});
    tapFailure = true;
    // Not allowed beforehand but granted on request, so the start has to ask exactly once and then
    // carry on.
    allowed = false;
    startRun("mic:default");
    EXPECT_EQ(permissionRequests, 1);
    EXPECT_EQ(service->status(), Service::Status::listening);
    EXPECT_TRUE(service->micRunning());
    const auto failure =
        text("interp.voiceOutputFailed",
             {{"error", std::system_error(std::make_error_code(std::errc::no_such_file_or_directory)).what()}});
    // The failure is kept as the standing notice as well as shown as the message.
    EXPECT_EQ(service->notice(), failure);
    EXPECT_EQ(service->message(), failure);
}

// The two starts differ only in the target language, which tells at the end which of them won.
TEST_F(InterpreterStart, OfTwoQuickStartsOnlyTheSecondListens) {
    mic->holdStarts();
    service->start("mic:default", "en", "ru");
    runUntil([&] { return mic->heldCount() == 1; });
    service->start("mic:default", "en", "de");
    // Both starts are now held inside the microphone, so they return together and the first one is
    // sure to find itself replaced.
    runUntil([&] { return mic->heldCount() == 2; });
    mic->release();
    // Other threads of the state sleep on the same clock, so settling alone may look before the second start ends.
    runUntil([&] { return service->status() == Service::Status::listening; });
    settle();
    EXPECT_EQ(service->targetLang(), "de");
    EXPECT_TRUE(service->micRunning());
    EXPECT_TRUE(mic->running());
    EXPECT_EQ(taps.size(), 1u) << "the first start went on after its microphone returned";
}

TEST_F(InterpreterStart, AStartDuringARunKeepsTheTranscriptAndTheSession) {
    startRun();
    InterpreterTranscript transcript = Interpreter::emptyTranscript();
    // The sentence is put in by hand, as if the run had already finished translating it.
    transcript.final = {{1, "One.", "Один.", 0, true, std::nullopt}};
    transcript.nextId = 2;
    service->transcript.set(transcript);
    const auto record = service->record();
    service->start();
    settle();
    EXPECT_EQ(service->status(), Service::Status::listening);
    EXPECT_EQ(service->transcript(), transcript);
    EXPECT_EQ(service->record(), record);
    // Sentence 1 counts as spoken after the second start, although nothing in this test spoke it.
    EXPECT_EQ(service->voiceFeed().spokenIds(), std::set<std::int64_t>{1});
    // The second start brings its own helper, and the first one must have been stopped.
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_FALSE(taps[0]->running);
}

// Both models are taken away, yet the run starts, because a supplied recogniser needs neither.
// Other tests rely on this when they start without installing models.
TEST_F(InterpreterStart, AReplacementRecogniserSkipsTheModelCheck) {
    installModels(false, false);
    startRun();
    EXPECT_EQ(service->status(), Service::Status::listening);
    EXPECT_FALSE(service->modelMissing());
}

TEST_F(InterpreterStart, AStartShowsTheVoiceNoticeWhenTheVoiceIsMissing) {
    build({{"interpreterTtsEnabled", true}});
    startRun();
    EXPECT_EQ(service->notice(), text("interp.noDownloadedVoiceNotice"));
    EXPECT_EQ(service->message(), service->notice());
}

// Signing in moves nothing set to this machine: without its model the translations stay here, and the start says no
// more than what is missing besides.
TEST_F(InterpreterStart, ALocalChoiceWithoutItsModelStaysHereSignedInOrNotAndTheStartSaysOnceWhatElseIsMissing) {
    struct Case {
        const char* name;
        std::string provider;
        bool signedIn;
        bool voice;                     // the voice on without its model
        std::vector<std::string> keys;  // the texts of the start's notice, in order
    };
    for (const Case& c : {
             Case{"no local model, an account: the translations stay on this machine", "local", true, false, {}},
             Case{"and no voice either", "local", true, true, {"interp.noDownloadedVoiceNotice"}},
             Case{"no account: the translations stay on this machine", "local", false, false, {}},
             Case{"the cloud chosen", "cloud", true, false, {}},
         }) {
        SCOPED_TRACE(c.name);
        build({{"interpreterProvider", c.provider}, {"interpreterTtsEnabled", c.voice}});
        if (c.signedIn) state->account().setSignedIn(AccountStore::Account{"a@b.c", "pass", std::nullopt});
        std::vector<std::string> texts;
        for (const auto& key : c.keys) texts.push_back(text(key));
        // No texts must give no notice at all, and not an empty string, because the service
        // reports nullopt in that case.
        const auto said = texts.empty() ? std::nullopt : std::optional(text::joined(texts, " "));
        startRun();
        EXPECT_EQ(service->notice(), said);
        EXPECT_EQ(service->message(), said);
        // The notice is composed again by the second start, so the text must be replaced and not
        // appended to itself.
        service->start();
        settle();
        EXPECT_EQ(service->message(), said) << "a start during the run says it once again, not twice";
        service->stop();
        settle();
        // A case signs in only when it wants an account, so none may be left over for the next
        // one.
        state->account().setSignedIn(std::nullopt);
    }
}

TEST_F(InterpreterStart, MutingDropsThePhraseBeingHeardAndIgnoresWhatComesWhileMuted) {
    startRun();
    hear(toneOf(16000));
    ASSERT_TRUE(service->intake().segmenter().current());
    // The count of samples taken in so far; it must stand still while muted, which shows that the
    // sound is refused and not just kept out of a phrase.
    const auto heard = service->intake().samples();
    service->setInputMuted(true);
    EXPECT_FALSE(service->intake().segmenter().current());
    hear(toneOf(16000));
    EXPECT_EQ(service->intake().samples(), heard);
    EXPECT_FALSE(service->intake().segmenter().current());
    service->setInputMuted(false);
    // Only 3200 samples follow the unmuting. A longer open phrase would contain some of the 16000
    // heard before or during the mute.
    hear(toneOf(3200));
    ASSERT_TRUE(service->intake().segmenter().current());
    EXPECT_LE(service->intake().segmenter().current()->size(), 3200u) << "the next phrase starts fresh";
}

// At 16000 samples a second, 160000 zeros are exactly 10 s and not yet enough, while 161600 are
// 10.1 s and raise the flag. A microphone is not flagged for the same zeros.
TEST_F(InterpreterStart, TheTickFlagsSilentSystemSoundOnlyAfterTenSecondsOfExactZeros) {
    struct Row {
        std::string source;
        std::vector<float> heard;
        bool silent;
    };
    std::vector<float> quietThenSound = silenceOf(160000);
    // A single sample that is not zero, however quiet, ends the stretch of silence.
    quietThenSound.push_back(0.001f);
    const std::vector<Row> rows{
        {"system", silenceOf(160000), false},
        {"system", silenceOf(161600), true},
        {"system", quietThenSound, false},
        {"mic:default", silenceOf(161600), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source + " " + std::to_string(row.heard.size()));
        build();
        startRun(row.source);
        hear(row.heard, row.source != "system");
        // The flag is set by the tick and not by the arriving sound, so time has to pass before it
        // is read.
        pass(250ms);
        EXPECT_EQ(service->silentOutsound(), row.silent);
    }
}

// The closing turn has three conditions here: an unfinished sentence in the transcript, no phrase
// waiting for recognition, and a long enough pause since the last speech.
TEST_F(InterpreterStart, TheTickAsksForTheClosingTurnOnceAfterAPauseInAnUnfinishedSentence) {
    startRun();
    InterpreterTranscript transcript = Interpreter::emptyTranscript();
    transcript.open = {{1, "And then", "А потом", 0, false, std::nullopt}};
    transcript.nextId = 2;
    service->transcript.set(transcript);
    hear(toneOf(16000));
    hear(silenceOf(16000));
    ASSERT_EQ(service->intake().queue().size(), 1u);
    pass(2s);
    EXPECT_TRUE(service->llmPumps().empty()) << "a phrase still waits for recognition";
    // Empties the queue, which removes the obstacle of the first half; from here on only the
    // length of the pause matters.
    service->dropHeardAudio(false, true);
    hear(toneOf(3200));
    hear(silenceOf(16000));
    pass(1s);
    EXPECT_TRUE(service->llmPumps().empty()) << "a second since the last speech is too short a pause";
    // Together with the 16000 samples before, the silence is now 25600 samples, or 1.6 s.
    hear(silenceOf(9600));
    pass(1s);
    // Exactly one request, although the tick runs several times in that second.
    EXPECT_EQ(service->llmPumps(), std::vector<bool>{true});
    EXPECT_TRUE(service->translation().finishSent());
}

TEST_F(InterpreterStart, TheAudioLogWritesALineAtMostEveryTwoSecondsAfterTheFirstTick) {
    const auto log = dir / "audio.log";
    // The switch has to be in place before build, since the service under test is created there.
    switches({{"TOLVEX_AUDIO_LOG", log.string()}});
    build();
    startRun();
    pass(250ms);
    EXPECT_FALSE(std::filesystem::exists(log)) << "the first tick only notes the time";
    hear(toneOf(16000, 0.5f));
    // Now 2.0 s after the start but only about 1.75 s after the first tick, so no line is due; the
    // next 250 ms complete the two seconds.
    pass(1750ms);
    EXPECT_FALSE(std::filesystem::exists(log));
    pass(250ms);
    // Reads the file afresh at every call, so a line added in between is seen.
    const auto lines = [&] {
        std::vector<std::string> read;
        std::ifstream file(log);
        for (std::string line; std::getline(file, line);) read.push_back(line);
        return read;
    };
    ASSERT_EQ(lines().size(), 1u);
    // The 16000 samples at amplitude 0.5 give 1.0 s and a peak of 0.5000.
    EXPECT_NE(lines()[0].find("Z source system: heard 1.0 s, peak 0.5000 | "), std::string::npos) << lines()[0];
    pass(1750ms);
    EXPECT_EQ(lines().size(), 1u);
    pass(250ms);
    ASSERT_EQ(lines().size(), 2u);
    // Nothing was heard since the first line. Zeros here show that the amount and the peak start
    // over with a new line instead of adding up.
    EXPECT_NE(lines()[1].find(": heard 0.0 s, peak 0.0000 | "), std::string::npos) << lines()[1];
}

}  // namespace
}  // namespace tolvex::test
