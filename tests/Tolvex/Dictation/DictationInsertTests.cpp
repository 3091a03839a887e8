/*
 * Drives a stopped dictation's text into a scripted desktop and an in-memory clipboard, then
 * checks where the text, the notices and the history entry end up. A test usually calls stopped(),
 * then insert(), then confirmed() when a paste was sent, because the outcome of a paste is known
 * only after insert() has returned. The insertion runs on a worker while the test thread drains
 * the main queue, so the helpers keep serving that queue while they wait. Tests that loop share
 * one service, clipboard and history across their rounds, and so put the phase back to idle before
 * the next round starts.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "App/AppPaths.hpp"
#include "App/DebugLog.hpp"
#include "DictationFixture.hpp"
#include "OtherApps/MemoryClipboard.hpp"
#include "ScriptedDesktop.hpp"
#include "State/AppState.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Phase = DictationService::Phase;

// Insertions of a stopped dictation into the scripted desktop's target, with the user's clipboard holding a text.
class DictationInsert : public DictationFixture {
protected:
    DictationInsert() {
        clock.setDate(std::chrono::system_clock::now());  // the history keeps the last days only
        TextSystem::system = desktop.record(clipboard);
        clipboard.write({{{"text/plain", "user's"}}});
    }
    // This body runs before clipboard and desktop are destroyed and before the base class resets
    // the service. A confirmation still pending is therefore dropped, and what is already queued
    // runs, while the objects they may use exist.
    ~DictationInsert() override {
        TextSystem::restoring.reset();
        main->drain();
    }

    // A dictation into the target (or the main window) that was recorded and stopped.
    void stopped(bool mainWindow = false) {
        // The target is in front when the dictation starts; tests that want it elsewhere at paste
        // time change desktop.front after this helper.
        desktop.front = targetPid;
        service->toggle(mainWindow);
        ASSERT_TRUE(recording());
        service->toggle(std::nullopt);
        // The recorded finish only stores the samples, so nothing is inserted yet and the phase
        // stays at transcribing. The 50 ms steps move the manual clock whenever a worker sleeps on
        // it. A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(runUntil([&] { return !finishedRuns().empty(); }, 50ms));
        ASSERT_EQ(service->phase(), Phase::transcribing);
    }

    // Inserts on a worker while the test serves the main queue; true when `inserting` was seen along the way.
    bool insert(const std::string& text) {
        // Told of every change on the main queue: an insertion that gives up at once sets and clears its flag
        // within one drain, which a look between drains would miss.
        bool seenInserting = false;
        // The earlier callback is kept and still called first, so the service's normal updates go
        // on. The replacement refers to locals of this function, so it has to be taken out again
        // before returning.
        const auto told = service->changed;
        service->changed = [&, told] {
            told();
            seenInserting = seenInserting || service->insertion().underWay();
        };
        auto done = std::async(std::launch::async, [&] { service->insertion().insert(text, {}); });
        while (done.wait_for(1ms) != std::future_status::ready) main->drain();
        done.get();
        // The worker may have posted changes just before it ended; without this last drain the
        // flag could still read as under way.
        main->drain();
        service->changed = told;
        EXPECT_FALSE(service->insertion().underWay());
        return seenInserting;
    }

    // Serves the main queue until the paste's confirmation ended.
    bool confirmed() {
        // The limit is real time, not the manual clock. With no paste pending this returns true
        // after one drain, so it can also follow an insertion into the main window.
        const auto end = std::chrono::steady_clock::now() + 8s;
        while (std::chrono::steady_clock::now() < end) {
            main->drain();
            if (!TextSystem::restoring) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    std::vector<HistoryEntry> history() { return state->records().history().entries(30); }
    std::optional<std::string> clipboardText() { return clipboard.data(0, "text/plain"); }
    // Looks the message up through the app's own localization, so the tests depend on message keys
    // and not on the wording of a language.
    std::string text(const char* key, const char* pasteKey = "Ctrl+V") {
        return state->ui().t()(key, {{"key", pasteKey}});
    }

    MemoryClipboard clipboard;
    ScriptedDesktop desktop;
};

TEST_F(DictationInsert, MainWindowGetsTheTextUnchangedAndTheEntryAtOnce) {
    std::vector<std::string> inserted;
    service->insertIntoMainWindow = [&](const std::string& text) { inserted.push_back(text); };
    stopped(true);
    // Counted after the dictation has stopped, so only the insertion itself could change the
    // number.
    const auto count = clipboard.changeCount();
    EXPECT_FALSE(insert("привет, мир 🌍"));
    EXPECT_EQ(inserted, std::vector<std::string>{"привет, мир 🌍"});
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].result, "привет, мир 🌍");
    EXPECT_EQ(entries[0].source, "");
    EXPECT_EQ(entries[0].kind, HistoryEntry::Kind::dictation);
    EXPECT_EQ(entries[0].place, "Tolvex");
    // 36 characters is the length of a UUID written with its hyphens.
    EXPECT_EQ(entries[0].id.size(), 36u);
    EXPECT_EQ(clipboard.changeCount(), count) << "the clipboard is not touched";
}

TEST_F(DictationInsert, TakenPasteIntoTheCapturedFieldMakesTheEntry) {
    stopped();
    EXPECT_TRUE(insert("漢字のテキスト"));
    ASSERT_TRUE(confirmed());
    EXPECT_EQ(clipboardText(), "user's");
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].result, "漢字のテキスト");
    EXPECT_EQ(entries[0].place, std::nullopt) << "no process has the target's id";
    EXPECT_EQ(service->insertion().takeNotice(), std::nullopt);
}

TEST_F(DictationInsert, SecureFieldGetsThePasteButNoEntry) {
    // An empty field answer keeps the text out of the history. The one typed paste checked below
    // shows that the history is empty for this reason and not because the paste failed.
    TextSystem::system.historyField = [](pid_t) { return std::optional<TextSystem::HistoryField>(); };
    stopped();
    insert("hunter2");
    ASSERT_TRUE(confirmed());
    EXPECT_EQ(desktop.typed, 1);
    EXPECT_TRUE(history().empty());
}

TEST_F(DictationInsert, CancelWhileTheFieldIsAwaitedPastesNothing) {
    std::promise<void> release;
    // A shared future can be copied into the std::function and waited on more than once, which a
    // plain future does not allow.
    auto released = release.get_future().share();
    TextSystem::system.historyField = [released](pid_t) {
        released.wait();
        return std::optional<TextSystem::HistoryField>();
    };
    stopped();
    auto done = std::async(std::launch::async, [&] { service->insertion().insert("never", {}); });
    ASSERT_TRUE(runUntil([&] { return service->insertion().underWay(); }));
    service->cancel();
    // Released only after cancel(), so the insertion gets its answer about the field when it is
    // already cancelled.
    release.set_value();
    while (done.wait_for(1ms) != std::future_status::ready) main->drain();
    done.get();
    main->drain();
    EXPECT_FALSE(service->insertion().underWay());
    EXPECT_EQ(clipboardText(), "user's");
    EXPECT_TRUE(desktop.noted().empty()) << "no key, no beep";
    EXPECT_EQ(service->insertion().takeNotice(), std::nullopt);
    EXPECT_EQ(service->phase(), Phase::idle);
}

TEST_F(DictationInsert, PasteGivenUpBeforeItsKeyLeavesANoticeForTheFinalTranscription) {
    struct Case {
        const char* name;
        bool comesToFront;
        bool trusted;
        const char* notice;
    };
    for (const auto& test : std::vector<Case>{{"not in front", false, true, "voice.onClipboard"},
                                              {"no accessibility", true, false, "voice.pasteNeedsAccess"}}) {
        SCOPED_TRACE(test.name);
        stopped();
        // stopped() has put the target in front, so another process takes its place here and the
        // insertion must bring the target back. The first case fails at that step, the second gets
        // past it and fails for lack of accessibility access.
        desktop.front = otherPid;
        desktop.comesToFront = test.comesToFront;
        desktop.trusted = test.trusted;
        EXPECT_TRUE(insert("left here"));
        EXPECT_EQ(service->insertion().takeNotice(), text(test.notice));
        EXPECT_EQ(clipboardText(), "left here");
        EXPECT_EQ(service->phase(), Phase::transcribing) << "the final transcription shows the notice";
        EXPECT_TRUE(history().empty());
        // Ends this round by hand, since no final transcription runs; the next stopped() needs a
        // toggle that starts a recording.
        service->setPhase(Phase::idle);
    }
}

TEST_F(DictationInsert, NoticeNamesThePasteKeyOfTheTargetsWindow) {
    struct Case {
        std::vector<std::string> windowClass;
        const char* pasteKey;
        std::optional<std::string> selection;  // PRIMARY afterwards
    };
    for (const auto& test : std::vector<Case>{{{"xterm", "XTerm"}, "Shift+Insert", "left here"},
                                              {{"urxvt", "URxvt"}, "Shift+Insert", "left here"},
                                              {{"gnome-terminal-server"}, "Ctrl+Shift+V", "user's primary"},
                                              {{"mousepad", "Mousepad"}, "Ctrl+V", "user's primary"}}) {
        SCOPED_TRACE(test.pasteKey);
        // Set before the dictation starts, because the keys are read once from the start and not
        // again at the paste.
        desktop.keys = WindowKeys::of(test.windowClass);
        stopped();
        // Set after the stop, so a later change of PRIMARY comes from the insertion. For xterm,
        // Shift+Insert pastes PRIMARY, so it must hold "left here"; for Ctrl+V it keeps "user's
        // primary".
        clipboard.selectElsewhere("user's primary");
        desktop.front = otherPid;
        desktop.comesToFront = false;
        insert("left here");
        EXPECT_EQ(service->insertion().takeNotice(), text("voice.onClipboard", test.pasteKey));
        EXPECT_EQ(clipboardText(), "left here");
        EXPECT_EQ(clipboard.selectionText(), test.selection) << "where the paste key takes the text from";
        service->setPhase(Phase::idle);
    }
}

// The target's window keys (and name) are read in the background from the start, once, so that the paste after the
// text's arrival does not wait for the desktop to answer them.
TEST_F(DictationInsert, TheTargetsWindowKeysAreReadOnceBeforeTheTextArrives) {
    stopped();
    EXPECT_TRUE(runUntil([&] { return desktop.keyReads.load() == 1; }, 10s));
    insert("text");
    ASSERT_TRUE(confirmed());
    // Still one read after the paste, so the insertion used the keys read earlier.
    EXPECT_EQ(desktop.keyReads.load(), 1);
}

TEST_F(DictationInsert, DebugLogHasEachStepButNeverTheTextOrTheClipboard) {
    ScopedDebugEnvironment debug{{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", (dir / "state").string()}};
    // One round with the paste taken and one without, since each writes a different line into the
    // log.
    for (const auto take : {ScriptedDesktop::Take::typesIntoField, ScriptedDesktop::Take::nothing}) {
        desktop.take = take;
        stopped();
        insert("Geheimer Diktattext");
        ASSERT_TRUE(confirmed());
        service->setPhase(Phase::idle);
    }
    const std::string log = readFile(AppPaths::logs() / debugLogFileName);
    for (const char* step : {"[dictation] run ", "[paste] taken by process", "[dictation] history entry for ",
                             "[paste] not taken by process"})
        EXPECT_NE(log.find(step), std::string::npos) << step << " in:\n" << log;
    // Searching for the first word alone would also find a shortened copy of the text.
    EXPECT_EQ(log.find("Geheimer"), std::string::npos) << log;
    EXPECT_EQ(log.find("user's"), std::string::npos) << log;
}

TEST_F(DictationInsert, DebugLogSaysWhatTheHistoryMadeOfTheEntry) {
    ScopedDebugEnvironment debug{{"TOLVEX_DEBUG", "1"}, {"XDG_STATE_HOME", (dir / "state").string()}};
    service->insertIntoMainWindow = [](const std::string&) {};
    const std::string prefix = "[dictation] history entry for ";
    struct Case {
        bool mainWindow;
        bool historyDictations;
        const char* said;  // the rest of the history line
    };
    // The order matters, as the history carries over: the first round stores the words, the next
    // two meet them as the latest entry, even from another place, and the last reports the setting
    // instead of the repeat. One entry remains at the end.
    for (const auto& test : std::vector<Case>{
             {false, true, "?: kept"},
             {false, true, "?: a repeat of the latest entry, not kept"},
             {true, true, "the main window: a repeat of the latest entry, not kept"},
             {false, false, "?: not kept: the settings keep dictations out of the history"},
         }) {
        SCOPED_TRACE(test.said);
        state->settings().store().save({{"historyDictations", test.historyDictations}});
        stopped(test.mainWindow);
        insert("the same words");
        ASSERT_TRUE(confirmed());
        service->setPhase(Phase::idle);
        const std::string log = readFile(AppPaths::logs() / debugLogFileName);
        // The log grows with each round, so the last match belongs to this one.
        const auto at = log.rfind(prefix);
        ASSERT_NE(at, std::string::npos) << log;
        const auto from = at + prefix.size();
        // From "history entry for ?: kept" this cuts "?: kept". Without a newline the length
        // becomes huge and substr stops at the end of the log.
        EXPECT_EQ(log.substr(from, log.find('\n', from) - from), test.said) << log;
    }
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(DictationInsert, LateNotTakenShowsOnlyWhileNoNewerDictationRuns) {
    for (const bool newer : {false, true}) {
        SCOPED_TRACE(newer ? "a newer dictation records" : "idle");
        stopped();
        desktop.take = ScriptedDesktop::Take::nothing;
        insert("not taken");
        // No notice yet: that the paste was not taken turns out only during the confirmation.
        EXPECT_EQ(service->insertion().takeNotice(), std::nullopt);
        service->setPhase(Phase::idle);
        if (newer) {
            service->toggle(false);
            ASSERT_TRUE(recording());
        }
        // Read after the newer recording has begun, so an unchanged count means the late result
        // raised no error over it. The text is left on the clipboard either way.
        const auto shown = service->errorsShown();
        ASSERT_TRUE(confirmed());
        EXPECT_EQ(clipboardText(), "not taken");
        if (newer) {
            EXPECT_EQ(service->phase(), Phase::recording);
            EXPECT_EQ(service->errorsShown(), shown);
            service->cancel();
        } else {
            EXPECT_EQ(service->phase(), Phase::error);
            EXPECT_EQ(service->message(), text("voice.onClipboard"));
        }
        EXPECT_TRUE(history().empty());
        desktop.take = ScriptedDesktop::Take::typesIntoField;
        service->setPhase(Phase::idle);
    }
}

TEST_F(DictationInsert, ClipboardChangedUnderThePasteKeepsTheirContentAndTheDictationInTheHistory) {
    for (const bool historyDictations : {true, false}) {
        SCOPED_TRACE(historyDictations ? "history on" : "history off");
        state->settings().store().save({{"historyDictations", historyDictations}});
        stopped();
        const auto kept = history().size();
        desktop.front = otherPid;
        // Activation is answered from the main queue, with the foreign clipboard write before the
        // target comes to front. The insertion thus finds the target ready but the clipboard no
        // longer its own.
        TextSystem::system.activate = [this](pid_t pid) {
            MainQueue::shared()->post([this, pid] {
                clipboard.write({{{"text/plain", "theirs"}}});
                desktop.front = pid;
            });
        };
        insert("mine");
        // With the history on, the entry preserves the words, so the other content may stay. With
        // it off, the clipboard is the only place left for them and "mine" replaces "theirs".
        if (historyDictations) {
            EXPECT_EQ(clipboardText(), "theirs");
            ASSERT_EQ(history().size(), kept + 1);
            EXPECT_EQ(history()[0].result, "mine");
            EXPECT_EQ(service->insertion().takeNotice(), text("voice.notPasted"));
        } else {
            EXPECT_EQ(clipboardText(), "mine") << "a dictation is never lost";
            EXPECT_EQ(history().size(), kept);
            EXPECT_EQ(service->insertion().takeNotice(), text("voice.onClipboard"));
        }
        service->setPhase(Phase::idle);
    }
}

}  // namespace
}  // namespace tolvex::test
