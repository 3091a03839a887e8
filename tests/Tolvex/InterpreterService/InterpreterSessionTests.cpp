/*
 * Checks how a session lives alongside the interpreter's run: when it is offered again, what
 * reaches the disk, and what the user is told when a write fails. Tests drive the service through
 * the fixture, usually by listening, hearing sentences, then flushing or stopping, and compare the
 * record in memory with the one in the session store. The two can differ on purpose, so many
 * checks read both. Time moves only where a test advances the clock. Failures are real ones, made
 * by putting a file or folder in the way or by filling a small disk. Settings are given to build,
 * which has to run before listening starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Interpreter/InterpreterTurns.hpp"
#include "InterpreterKit/InterpreterBanner.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterPage/StartScreen.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/InterpreterService/SessionFixture.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/SmallDisk.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;

class InterpreterSessions : public SessionFixture {};

// An offer and a running interpreter exclude each other: begin either shows the offer and stays
// idle, or finds nothing worth resuming and starts to listen at once.
TEST_F(InterpreterSessions, BeginOffersOnlyALastSessionWithSentences) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        bool offered;
    };
    const std::vector<Case> cases = {
        {"no last session", [] {}, false},
        {"the last session was deleted",
         [&] {
             // The record is removed through the store rather than through the service's
             // deleteSession, so begin itself has to notice that there is no session left to
             // offer.
             const auto id = savedSession(3).id;
             state->records().sessions().remove(id);
         },
         false},
        {"the last session has no sentences", [&] { savedSession(0); }, false},
        {"the last session has sentences", [&] { savedSession(3); }, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each row builds again, because begin in the row before left either a pending offer or a
        // listening service.
        build({{"interpreterSaveSessions", true}});
        test.arrange();
        service->begin();
        settle();
        if (test.offered) {
            const auto last = state->records().sessions().get(*lastSessionId());
            ASSERT_TRUE(service->resumeOffer());
            // For savedSession(3) the offer carries the record's id, the first sentence's
            // translation, the count 3 and the time of the last update.
            EXPECT_EQ(*service->resumeOffer(),
                      (InterpreterService::ResumeOffer{last->id, "Фраза 1.", 3, last->updatedAt}));
            EXPECT_EQ(service->status(), Status::idle);
        } else {
            EXPECT_FALSE(service->resumeOffer());
            EXPECT_EQ(service->status(), Status::listening);
        }
    }
}

TEST_F(InterpreterSessions, TheOfferIsAnsweredOnce) {
    const auto saved = savedSession(2);
    service->begin();
    ASSERT_TRUE(service->resumeOffer());
    service->begin();
    settle();
    EXPECT_EQ(service->status(), Status::idle) << "begin while an offer is shown does nothing";

    // Accepting the offer loads the saved record itself, not a copy under a new id. With two
    // sentences restored, the next one heard will get id 3.
    service->resume(true);
    settle();
    EXPECT_FALSE(service->resumeOffer());
    EXPECT_EQ(service->status(), Status::listening);
    ASSERT_TRUE(service->record());
    EXPECT_EQ(service->record()->id, saved.id);
    EXPECT_EQ(service->sentences().size(), 2u);
    EXPECT_EQ(service->transcript().nextId, 3);

    service->stop();
    // The first answer used up the offer, so the same call now has nothing to go back to, even
    // though the session just stopped has sentences.
    service->resume(true);
    settle();
    ASSERT_TRUE(service->record());
    EXPECT_NE(service->record()->id, saved.id) << "without an offer, continuing starts a new session";
    EXPECT_TRUE(service->sentences().empty());
}

TEST_F(InterpreterSessions, ALongSessionShowsItsLast300SentencesAndKeepsAllOnDisk) {
    const auto saved = savedSession(1000);
    service->continueSession(saved.id);
    settle();
    // The saved ids run from 1 to 1000, so the 300 kept for the screen start at 1000 - 300 + 1 =
    // 701. Numbering still goes on from the whole session, not from the number shown.
    const auto& final = service->transcript().final;
    ASSERT_EQ(final.size(), 300u);
    EXPECT_EQ(final.front().id, 701);
    EXPECT_EQ(final.back().id, 1000);
    // The restored sentences enter the voice feed as already spoken, one id for each sentence
    // shown.
    EXPECT_EQ(service->voiceFeed().spokenIds().size(), 300u);
    EXPECT_EQ(service->transcript().nextId, 1001);

    // One more sentence and a stop must give 1001 sentences on disk. Writing just what the screen
    // holds would leave about 300 and lose the beginning, which is why the very first sentence is
    // compared too.
    hearSentences({{"One more.", "Ещё одна."}});
    service->stop();
    const auto written = state->records().sessions().get(saved.id);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->sentences.size(), 1001u);
    EXPECT_EQ(written->sentences[0], saved.sentences[0]);
    EXPECT_EQ(written->sentences.back().source, "One more.");
}

TEST_F(InterpreterSessions, AFlushWritesOnlyChanges) {
    startListening();
    hearSentences({{"Good morning.", "Доброе утро."}});
    const auto first = service->liveSession().flush();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "Доброе утро.");
    EXPECT_EQ(lastSessionId(), first->id);
    // Taken after the first write, so that the checks below count only what later flushes add.
    const auto version = state->records().sessionsVersion();

    // The clock has to move here. Without it a needless second write would carry the same time and
    // go unnoticed.
    time.advance(5s);
    const auto again = service->liveSession().flush();
    EXPECT_EQ(again->updatedAt, first->updatedAt) << "nothing changed";
    EXPECT_EQ(state->records().sessionsVersion(), version);
    EXPECT_EQ(state->records().sessions().get(first->id)->updatedAt, first->updatedAt);

    hearSentences({{"Hello.", "Привет."}});
    // A new sentence makes the session count as changed again: the flush renews the time, writes
    // both sentences and raises the version by exactly one.
    const auto changed = service->liveSession().flush();
    EXPECT_NE(changed->updatedAt, first->updatedAt);
    EXPECT_EQ(state->records().sessions().get(first->id)->sentences.size(), 2u);
    EXPECT_EQ(state->records().sessionsVersion(), version + 1);
}

TEST_F(InterpreterSessions, ARenamedSessionKeepsItsTitle) {
    startListening();
    hearSentences({{"Good morning.", "Доброе утро."}});
    const auto id = service->liveSession().flush()->id;
    EXPECT_EQ(service->onScreen(), (InterpreterObserved::OnScreen{id, "Доброе утро."}));

    // The title is cleaned before it is stored: spaces at the ends go and inner runs shrink to
    // one, so "  Morning   talk " becomes "Morning talk".
    service->renameSession(id, "  Morning   talk ");
    EXPECT_EQ(service->record()->title, "Morning talk");
    EXPECT_TRUE(service->record()->titleEdited.value_or(false));
    // A flush takes an unedited title from the first translation. Another sentence forces a real
    // write here, which would bring "Доброе утро." back if the edited title were not kept.
    hearSentences({{"Hello.", "Привет."}});
    EXPECT_EQ(service->liveSession().flush()->title, "Morning talk");
    EXPECT_EQ(state->records().sessions().get(id)->title, "Morning talk");
}

TEST_F(InterpreterSessions, DeletingTheLiveSessionGoesOnIntoAFreshOne) {
    startListening();
    hearSentences({{"Good morning.", "Доброе утро."}});
    const auto id = service->liveSession().flush()->id;
    const auto version = state->records().sessionsVersion();

    // Deleting the session being recorded does not end the run. The service swaps in an empty
    // record with a new id and clears the transcript and the speech, so nothing of the deleted
    // session can be written back later.
    service->deleteSession(id);
    EXPECT_FALSE(state->records().sessions().get(id));
    EXPECT_EQ(lastSessionId(), "");
    EXPECT_EQ(service->status(), Status::listening);
    EXPECT_TRUE(service->running());
    ASSERT_TRUE(service->record());
    EXPECT_NE(service->record()->id, id);
    EXPECT_TRUE(service->sentences().empty());
    EXPECT_EQ(service->transcript(), Interpreter::emptyTranscript());
    EXPECT_FALSE(service->speech().working());
    // Only the deletion raises the version; the fresh session has no sentences and adds no write
    // of its own.
    EXPECT_EQ(state->records().sessionsVersion(), version + 1);
}

TEST_F(InterpreterSessions, UnsavedSessionsStayInMemory) {
    build({{"interpreterSaveSessions", false}});
    startListening();
    hearSentences({{"Good morning.", "Доброе утро."}});
    // With saving off a flush still returns the current record, so callers can use its result
    // either way. Only the store and the last session's id stay untouched.
    const auto flushed = service->liveSession().flush();
    ASSERT_TRUE(flushed);
    EXPECT_EQ(flushed->sentences.size(), 1u);
    EXPECT_FALSE(state->records().sessions().get(flushed->id));
    EXPECT_FALSE(lastSessionId());
    EXPECT_EQ(service->liveSession().wholeTranslation(), "Доброе утро.");
}

// A self-check run stores nothing of what it does: though the user saves sessions with their speech, its sessions stay
// in memory and nothing is recorded, unless a folder is named for its sessions.
TEST_F(InterpreterSessions, ASelfCheckRunKeepsItsSessionsInMemoryUnlessAFolderIsNamedForThem) {
    struct Case {
        std::string name;
        std::vector<ScopedDebugEnvironment::Variable> switches;
        bool saved;
    };
    // Worked out before the loop, since build replaces the state it is read from. The folder lies
    // beside the ordinary sessions folder, not inside it.
    const std::string folder = (state->records().sessions().dir().parent_path() / "check-sessions").string();
    // The ordinary run unsets the snapshot variable explicitly, so that one set in the surrounding
    // environment cannot turn it into a self-check.
    for (const auto& [name, switches, saved] :
         {Case{"a self-check", {{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}}, false},
          Case{"a self-check with a sessions folder",
               {{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}, {"TOLVEX_SESSIONS_DIR", folder}},
               true},
          Case{"an ordinary run", {{"TOLVEX_SNAPSHOT", std::nullopt}}, true}}) {
        SCOPED_TRACE(name);
        // The variables have to be in place before build and last until the end of the pass, when
        // the scope puts them back for the next case.
        const ScopedDebugEnvironment environment(switches);
        build({{"interpreterSaveSessions", true}, {"interpreterRecordAudio", true}});
        startListening();
        const auto id = service->record()->id;
        hearSentences({{"Good morning.", "Доброе утро."}});
        service->recordSpeech(std::vector<float>(1'600, 0.1f), false);
        // Recording follows saving: although the setting asks for audio in all three cases, a
        // recorder exists only where the session itself goes to disk.
        EXPECT_EQ(service->liveSession().recorder() != nullptr, saved);
        service->stop();
        EXPECT_EQ(state->records().sessions().get(id).has_value(), saved);
        EXPECT_EQ(state->records().sessions().recordings(id).size(), saved ? 1u : 0u);
        EXPECT_EQ(lastSessionId() == id, saved);
        EXPECT_EQ(service->sentences().size(), 1u) << "the run keeps its session in memory";
    }
}

// A folder with something in it takes the session file's place, so that not even root can write there.
TEST_F(InterpreterSessions, AFailedWriteIsTriedAgainUntilItSucceeds) {
    startListening();
    const auto id = service->record()->id;
    // The blocker has the very name the session's file would get, so only this session's write
    // fails while the folder itself stays usable.
    const auto blocker = state->records().sessions().dir() / (id + ".json");
    std::filesystem::create_directories(blocker);
    std::ofstream(blocker / "inside");

    hearSentences({{"Good morning.", "Доброе утро."}});
    testing::internal::CaptureStdout();
    service->liveSession().flush();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[interpreter] could not save the session: "), std::string::npos) << printed;
    // The last session's id is set only after a write succeeds; otherwise the next begin would
    // look for a session that is not on disk.
    EXPECT_FALSE(lastSessionId());

    std::filesystem::remove_all(blocker);
    // No sentence was added since the failed flush, yet stop writes. A failed write must therefore
    // leave the session marked as changed, or the rule of writing only changes would skip it here.
    service->stop();
    const auto written = state->records().sessions().get(id);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->sentences.size(), 1u);
    EXPECT_EQ(lastSessionId(), id);
}

// A file in the sessions folder's place is said as the sessions pages say it, not as the write's own error; once the
// folder is back, the next write clears it.
TEST_F(InterpreterSessions, AFileInTheSessionsFoldersPlaceIsSaidAsSuch) {
    startListening();
    const auto id = service->record()->id;
    const auto dir = state->records().sessions().dir();
    // The whole folder is replaced by a plain file of the same name, so the fault lies with the
    // folder and not with one session's file.
    std::filesystem::remove_all(dir);
    std::ofstream(dir) << "not a folder";
    hearSentences({{"Good morning.", "Доброе утро."}});
    testing::internal::CaptureStdout();
    service->liveSession().flush();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(service->notice(), text("s.se.folderProblem", {{"reason", text("folder.reason.notFolder")}}));

    std::filesystem::remove(dir);
    // The sentence from the failed flush is still in memory, so this write puts both on disk.
    hearSentences({{"Hello.", "Привет."}});
    service->liveSession().flush();
    EXPECT_FALSE(service->notice());
    ASSERT_TRUE(state->records().sessions().get(id));
    EXPECT_EQ(state->records().sessions().get(id)->sentences.size(), 2u);
    service->stop();
}

// The sessions' folder is a disk of its own: the run records until the disk is full, and the session is written
// again once there is room.
TEST_F(InterpreterSessions, AFullDiskIsOnTheScreenUntilTheSessionIsSavedAgain) {
    // The disk is mounted over the sessions folder before build, so the new state works on it from
    // the start. Where mounting is not possible the test is skipped rather than failed.
    SmallDisk disk(state->records().sessions().dir(), 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure();
    build({{"interpreterSaveSessions", true}, {"interpreterRecordAudio", true}});
    // Reads the state and the service anew at each call and gives an empty string when there is no
    // banner, so it can be compared directly with a notice.
    const auto banner = [this] {
        const auto content = InterpreterBanner::content(state->ui(), state->models(), *service);
        return content ? content->text : std::string();
    };
    const std::string full = text("file.reason.diskFull");
    const std::string saveFailed = text("interp.saveFailed", {{"error", full}});
    startListening();
    const auto id = service->record()->id;
    hearSentences({{"Good morning.", "Доброе утро."}});
    // One save has to succeed first, so that the later failure comes from the full disk and not
    // from a folder that never worked.
    ASSERT_TRUE(service->liveSession().flush());
    ASSERT_TRUE(state->records().sessions().get(id));
    service->recordSpeech(toneOf(16'000), false);
    ASSERT_TRUE(service->liveSession().recorder());

    ASSERT_TRUE(disk.fill());
    testing::internal::CaptureStdout();
    // The recorder writes apart from this loop, so the failure may show only some rounds later.
    // Each round feeds audio, waits for the writes and drains the main queue; the limit of 120
    // turns a failure that never comes into a failed check instead of a hang.
    for (int second = 0; second < 120 && !service->notice(); ++second) {
        service->recordSpeech(toneOf(16'000), false);
        if (service->liveSession().recorder())
            service->liveSession().recorder()->heardFile();  // waits for the recorder's writes
        main->drain();
    }
    EXPECT_EQ(service->notice(), text("interp.recordingFailed", {{"error", full}})) << "the last write succeeded";
    EXPECT_EQ(banner(), service->notice());

    hearSentences({{"Hello.", "Привет."}});
    service->liveSession().flush();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[interpreter] could not save the session: "), std::string::npos) << printed;
    // The failed save takes the place of the recording's notice, which is kept underneath rather
    // than lost.
    EXPECT_EQ(service->notice(), saveFailed);
    EXPECT_EQ(banner(), saveFailed);

    disk.free();
    hearSentences({{"How are you?", "Как дела?"}});
    // A successful save withdraws only its own notice. The recording is still stopped, so its
    // message comes back, and the sentence heard while the disk was full is written along with the
    // new one.
    service->liveSession().flush();
    EXPECT_EQ(service->notice(), text("interp.recordingFailed", {{"error", full}})) << "the notice it stood over";
    EXPECT_EQ(banner(), service->notice());
    ASSERT_TRUE(state->records().sessions().get(id));
    EXPECT_EQ(state->records().sessions().get(id)->sentences.size(), 3u);

    // A failed save outstays a stop and a new start, which set the notice of their own.
    ASSERT_TRUE(disk.fill());
    hearSentences({{"Good night.", "Спокойной ночи."}});
    testing::internal::CaptureStdout();
    service->stop();
    // Listening again goes on with the same session, as the last check shows: its id ends up with
    // five sentences, two of them heard before and after this restart.
    startListening();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(service->notice(), saveFailed);
    EXPECT_EQ(banner(), saveFailed);
    disk.free();
    hearSentences({{"Goodbye.", "До свидания."}});
    service->liveSession().flush();
    // The recording's notice does not return this time, because the new start had already replaced
    // it with its own.
    EXPECT_FALSE(service->notice());
    EXPECT_EQ(banner(), "");
    EXPECT_EQ(state->records().sessions().get(id)->sentences.size(), 5u) << "nothing heard is lost";
}

// The recording stops on a full disk and is not tried again until a save of the session succeeds; then the next
// heard audio goes into a new recording of the session, and the notice that it stopped gives way to the one it stood
// over.
TEST_F(InterpreterSessions, TheRecordingResumesWithTheNextPhraseOnceASaveSucceedsAfterAFullDisk) {
    SmallDisk disk(state->records().sessions().dir(), 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure();
    build({{"interpreterSaveSessions", true}, {"interpreterRecordAudio", true}});
    startListening();
    // Kept as it is, whether or not there is a notice, to check later that exactly this one comes
    // back.
    const auto standing = service->notice();
    const auto id = service->record()->id;
    hearSentences({{"Good morning.", "Доброе утро."}});
    ASSERT_TRUE(service->liveSession().flush());
    service->recordSpeech(toneOf(16'000), false);
    ASSERT_TRUE(service->liveSession().recorder());

    ASSERT_TRUE(disk.fill());
    testing::internal::CaptureStdout();
    // This loop waits for the recorder to go away, not for the notice, because the rest of the
    // test depends on the recording having stopped.
    for (int second = 0; second < 120 && service->liveSession().recorder(); ++second) {
        service->recordSpeech(toneOf(16'000), false);
        if (service->liveSession().recorder())
            service->liveSession().recorder()->heardFile();  // waits for the recorder's writes
        main->drain();
    }
    ASSERT_FALSE(service->liveSession().recorder()) << "the full disk never stopped the recording";
    const std::string stopped = text("interp.recordingFailed", {{"error", text("file.reason.diskFull")}});
    EXPECT_EQ(service->notice(), stopped);
    disk.free();
    // Free space alone does not restart the recording. The service learns that the disk takes
    // writes again only from a successful save, and none has happened yet.
    service->recordSpeech(toneOf(16'000), false);
    EXPECT_FALSE(service->liveSession().recorder()) << "tried again before a save told that the disk takes writes";

    time.advance(2s);  // a later recording of the session starts at a later time
    hearSentences({{"Hello.", "Привет."}});
    service->liveSession().flush();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(state->records().sessions().get(id)->sentences.size(), 2u);
    // The recorder is opened by the audio itself: the save only lifts the block, and the first
    // speech after it starts the new recording.
    service->recordSpeech(toneOf(16'000), false);
    ASSERT_TRUE(service->liveSession().recorder()) << "the next phrase is not recorded";
    EXPECT_TRUE(service->recordingSpeech());
    EXPECT_EQ(service->notice(), standing);
    EXPECT_EQ(service->message(), standing);
    for (int second = 0; second < 3; ++second) service->recordSpeech(toneOf(16'000), false);
    // Closing finishes the recording, so the file's size can be checked below. By then it has been
    // given four blocks of 16'000 samples.
    service->liveSession().closeRecorder();
    // Runs come in order of their start, each with its own files, so the last run's first file is
    // the start of the resumed recording.
    const auto runs = state->records().sessions().recordingRuns(id);
    ASSERT_EQ(runs.size(), 2u) << "the stopped recording and the resumed one";
    EXPECT_GT(std::filesystem::file_size(runs.back().front()), 4'000u) << "the resumed recording holds the audio";
}

// Begin takes the settings anew, whatever the last run chose.
TEST_F(InterpreterSessions, TheStartScreenSaysWhatTheNextRunKeeps) {
    resetKit();
    build({{"interpreterSaveSessions", false}, {"interpreterRecordAudio", true}});
    startListening();
    service->stop();
    // The screen is given this view by reference, so the view is declared first and is destroyed
    // after the screen.
    InterpreterView view(
        state->settings(), state->models(), *service, *service, service->speech(), [](SettingsTab) {}, [] {});
    const std::unique_ptr<StartScreen> screen(new StartScreen(state->ui(), state->settings(), state->records(),
                                                              state->workspace(), state->links(), *service, *service,
                                                              service->liveSession(), view));
    // Finds the label again at each call, so the check holds even if a settings change makes the
    // screen build a new one.
    const auto line = [&] { return screen->choices()->findChild<KitLabel*>("interp.saving")->text(); };
    // The audio setting is on, yet the line says speech is not recorded, since a run that saves no
    // session keeps no recording either.
    EXPECT_EQ(line(), text("ws.notSaved") + " \u00B7 " + text("ws.speechNotRecorded"));

    // The same screen must follow the saved setting. The last run was started without saving, so
    // the line has to come from the settings and not from that run.
    ASSERT_TRUE(state->settings().save({{"interpreterSaveSessions", true}}));
    EXPECT_EQ(line(), text("ws.savedAsText") + " \u00B7 " + text("ws.speechRecorded"));
    startListening();
    EXPECT_EQ(service->liveSession().sessionSaves(), true);
    EXPECT_TRUE(service->liveSession().recordsSpeech());
}

TEST_F(InterpreterSessions, ADelayedSaveWritesOnceASecondAfterTheLastCall) {
    startListening();
    hearSentences({{"Good morning.", "Доброе утро."}});
    const auto id = service->record()->id;
    // The calls come at 0, 600 and 1200 ms, and each starts the one-second wait again. At 1800 ms
    // nothing is written, though a wait counted from the first call would have ended at 1000 ms;
    // the step of 400 ms reaches 2200 ms, one second after the last call.
    for (int call = 0; call < 3; ++call) {
        service->liveSession().flushSoon();
        settle();
        time.advance(600ms);
        settle();
    }
    EXPECT_FALSE(state->records().sessions().get(id)) << "each call put the write off";
    time.advance(400ms);
    settle();
    EXPECT_TRUE(state->records().sessions().get(id));
}

TEST_F(InterpreterSessions, ARecordingRunRecordsIntoTheLiveSession) {
    build({{"interpreterSaveSessions", true}, {"interpreterRecordAudio", true}});
    startListening();
    const auto id = service->record()->id;
    service->recordSpeech(std::vector<float>(1'600, 0.1f), false);
    ASSERT_TRUE(service->liveSession().recorder());
    EXPECT_EQ(service->liveSession().recorder()->sessionId(), id);
    EXPECT_TRUE(service->recordingSpeech());
    const auto version = state->records().sessionsVersion();

    // Nothing reacts to the setting until more speech arrives; recordSpeech reads it each time and
    // closes the recorder then.
    state->settings().store().save({{"interpreterRecordAudio", false}});
    service->recordSpeech(std::vector<float>(1'600, 0.1f), false);
    EXPECT_FALSE(service->liveSession().recorder()) << "recording switched off closes the recorder";
    EXPECT_FALSE(service->recordingSpeech());
    // Closing a recording counts as one change to the sessions, and what was recorded up to then
    // stays on disk.
    EXPECT_EQ(state->records().sessionsVersion(), version + 1);
    EXPECT_EQ(state->records().sessions().recordings(id).size(), 1u);
}

// The recordings folder of the live session cannot be made where a file stands.
TEST_F(InterpreterSessions, AFailedRecordingIsToldOnceAndOnlyForTheLiveRun) {
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "stopped");
        build({{"interpreterSaveSessions", true}, {"interpreterRecordAudio", true}});
        startListening();
        const auto id = service->record()->id;
        // The session has not been written yet, so its folder may not exist; without it the
        // blocking file could not be created.
        std::filesystem::create_directories(state->records().sessions().dir());
        std::ofstream(state->records().sessions().dir() / (id + ".audio"));
        if (!running) service->stop();
        int notices = 0;
        // Subscribed only after the start and the possible stop, so that notices set by those are
        // not counted.
        service->notice.onChange(service.get(), [&] { ++notices; });
        testing::internal::CaptureStdout();
        // The second call shows that a failed start is remembered for the session: it neither
        // tries again nor tells the user twice.
        service->recordSpeech(std::vector<float>(1'600, 0.1f), false);
        service->recordSpeech(std::vector<float>(1'600, 0.1f), false);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("[interpreter] could not start recording: "), 0u) << printed;
        // The first message has "could not start" at position 14, after "[interpreter] ".
        // Searching from 20 skips that one, so any hit would be a second attempt.
        EXPECT_EQ(printed.find("could not start", 20), std::string::npos) << "no second attempt for the session";
        EXPECT_FALSE(service->liveSession().recorder());
        if (running) {
            EXPECT_EQ(notices, 1);
            ASSERT_TRUE(service->notice());
            EXPECT_EQ(service->notice()->rfind("Recording stopped: ", 0), 0u) << *service->notice();
            EXPECT_EQ(service->message(), service->notice());
        } else {
            // After a stop the failure is still printed, but the user's notice stays as it was,
            // because there is no run it could concern.
            EXPECT_EQ(notices, 0);
        }
    }
}

}  // namespace
}  // namespace tolvex::test
