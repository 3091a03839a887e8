/*
 * Runs TextPaste against a scripted desktop, a clipboard in memory and a clock moved by hand, and
 * checks what is typed, what stays on the clipboard and what is reported. The fixture installs
 * these in static state; a paste then runs on a worker while the test thread serves the main queue
 * and moves time in 5 ms steps. Posting the key is only the first half: TextSystem::restoring is
 * set until the confirmation ends, so a test of a posted paste waits for confirmed() before it
 * looks at the final clipboard. PasteSource is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Desktop/ClipboardPrivacy.hpp"
#include "OtherApps/MemoryClipboard.hpp"
#include "OtherApps/PasteSource.hpp"
#include "OtherApps/TextPaste.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Tolvex/Dictation/ScriptedDesktop.hpp"
#include "support/VirtualTime.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Left = TextPaste::LeftOnClipboard;

class TextPasteFlow : public testing::Test {
protected:
    TextPasteFlow() {
        MainQueue::install(main);
        // The clock call captures this fixture, so the record may stay installed no longer than
        // the fixture lives; the destructor puts an empty one back.
        TextSystem::system = calls();
        clipboard.write({{{"text/plain", "user's clip 📋"}}});
    }
    ~TextPasteFlow() override {
        // Cancel goes first, while `restoring` still holds the handle; the drain follows, so that
        // jobs already queued run while the desktop and clipboard still exist.
        if (TextSystem::restoring && TextSystem::restoring->cancel) TextSystem::restoring->cancel();
        TextSystem::restoring.reset();
        main->drain();
        TextSystem::system = TextSystemCalls{};
        MainQueue::install(nullptr);
    }

    // The scripted desktop's calls, with the text system's pauses on the test's clock.
    TextSystemCalls calls() {
        TextSystemCalls system = desktop.record(clipboard);
        system.clock = [this]() -> Clock& { return clock; };
        return system;
    }

    // Runs the main queue's jobs until every worker sleeps on the clock, then moves it on a step. The workers are
    // the paste's own while `pasting` holds and the pending restore's confirmation: time moved under a worker at
    // work would let another's time limit pass before that worker's next step.
    void step(const std::function<bool()>& pasting) {
        // The count is 2 during a second paste begun while the first one's restore is pending, 1
        // when only one of them is at work, and 0 when neither is.
        settleWorkers(*main, clock, [&] { return (pasting() ? 1u : 0u) + (TextSystem::restoring ? 1u : 0u); });
        clock.advance(5ms);
    }

    struct Result {
        bool posted = false;
        std::vector<Left> left;
        int confirmed = 0;
    };

    // Pastes on a worker while the test serves the main queue; the confirmation then runs until `settled` or 8 s.
    Result paste(const std::string& text, pid_t target, bool withHistory = false, bool selectAll = false,
                 std::optional<std::string> leaving = std::nullopt) {
        // Shared with the callbacks, since the confirmation may report after this call has
        // returned. The returned copy shows the state once the key was posted or the paste gave
        // up; `last` keeps the live one, so reports that come during confirmed() are read there.
        auto result = std::make_shared<Result>();
        std::optional<TextPaste::PasteHistory> history;
        if (withHistory) history = TextPaste::PasteHistory{desktop.focused, [result] { ++result->confirmed; }};
        auto posted = std::async(std::launch::async, [=, this] {
            return TextPaste::paste(text, target, selectAll, leaving, history,
                                    [result](Left reason) { result->left.push_back(reason); });
        });
        serveUntilReady(posted);
        result->posted = posted.get();
        last = result;
        return *result;
    }

    // Serves while a worker runs.
    template <class T>
    void serveUntilReady(std::future<T>& work) {
        // A zero wait only asks whether the worker is done. step() gets the same question, as a
        // finished worker must no longer be counted among those expected to sleep on the clock.
        const auto pasting = [&] { return work.wait_for(0ms) != std::future_status::ready; };
        while (pasting()) step(pasting);
        main->drain();
    }

    // Serves until the pending restore is gone (the confirmation ended), at most `limit` on the clock.
    bool confirmed(Clock::Duration limit = 8s) {
        // Each step moves the clock 5 ms, so the default 8 s allows at most 1600 steps. False
        // means that the restore is still pending.
        const auto end = clock.now() + limit;
        while (clock.now() < end) {
            step([] { return false; });
            if (!TextSystem::restoring) {
                main->drain();
                return true;
            }
        }
        return false;
    }

    std::optional<std::string> clipboardText() { return clipboard.data(0, "text/plain"); }
    std::vector<std::string> clipboardTypes() {
        const auto types = clipboard.types();
        return types.empty() ? std::vector<std::string>{} : types.front();
    }

    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    // One for the whole program, never deleted: a stopped confirmation may still be leaving it as a test ends.
    static ManualClock& programClock() {
        static auto* clock = new ManualClock;
        return *clock;
    }
    ManualClock& clock = programClock();
    MemoryClipboard clipboard;
    ScriptedDesktop desktop;
    std::shared_ptr<Result> last;
};

TEST_F(TextPasteFlow, TargetIsActivatedOnlyWhenNotInFront) {
    desktop.front = targetPid;
    EXPECT_TRUE(paste("in front", targetPid).posted);
    ASSERT_TRUE(confirmed());
    EXPECT_EQ(desktop.noted(), std::vector<std::string>{"paste key"});

    desktop.front = otherPid;
    EXPECT_TRUE(paste("behind", targetPid).posted);
    ASSERT_TRUE(confirmed());
    // noted() holds the steps of both pastes: the first "paste key" is from the paste in front,
    // and only the second paste needed an activation.
    const std::vector<std::string> steps{"paste key", "activate " + std::to_string(targetPid), "paste key"};
    EXPECT_EQ(desktop.noted(), steps);
    EXPECT_EQ(clipboardText(), "user's clip 📋");
    EXPECT_TRUE(last->left.empty());
}

TEST_F(TextPasteFlow, WhateverIsInFrontGetsThePasteForTargetZero) {
    EXPECT_TRUE(paste("no target", 0).posted);
    ASSERT_TRUE(confirmed());
    EXPECT_EQ(desktop.noted(), std::vector<std::string>{"paste key"});
    EXPECT_EQ(clipboardText(), "user's clip 📋");
}

TEST_F(TextPasteFlow, GivingUpBeforeThePasteKeyLeavesTheTextAndSaysWhy) {
    struct Case {
        const char* name;
        bool comesToFront;
        bool trusted;
        Left reason;
    };
    for (const auto& test : std::vector<Case>{
             {"not in front within 1.5 s", false, true, Left::notPasted},
             {"no accessibility", true, false, Left::needsAccessibility},
             {"neither: the front check comes first", false, false, Left::notPasted},
         }) {
        desktop.front = otherPid;
        desktop.comesToFront = test.comesToFront;
        desktop.trusted = test.trusted;
        clipboard.write({{{"text/plain", "user's"}}});
        // The text to type and the text to leave differ, so the clipboard check below shows that
        // `leaving` is what stays after giving up.
        const auto result = paste(" Hello\x01 world", targetPid, true, false, "Hello world");
        EXPECT_FALSE(result.posted) << test.name;
        EXPECT_EQ(result.left, std::vector<Left>{test.reason}) << test.name;
        EXPECT_EQ(clipboardText(), "Hello world") << test.name;
        EXPECT_EQ(clipboardTypes(), std::vector<std::string>{"text/plain"}) << test.name << ": without the hint";
        // No restore is pending, so the text stays on the clipboard and there is nothing to wait
        // for: the reason is already in the returned copy.
        EXPECT_FALSE(TextSystem::restoring) << test.name;
        const auto steps = desktop.noted();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "paste key"), 0) << test.name;
        EXPECT_EQ(steps.back(), "beep") << test.name;
        EXPECT_EQ(result.confirmed, 0) << test.name;
        // The cases share one desktop; without this, the "beep" of one case could pass for that of
        // the next.
        desktop.steps.clear();
    }
}

TEST_F(TextPasteFlow, ShiftInsertWindowReadsThePrimarySelectionWhichComesBackLikeTheClipboard) {
    struct Case {
        const char* name;
        std::vector<std::string> windowClass;
        ScriptedDesktop::Take take;
        std::optional<std::string> received;   // what the target read with its paste key
        std::optional<std::string> clipboard;  // afterwards
        std::optional<std::string> selection;  // afterwards
    };
    using Take = ScriptedDesktop::Take;
    // For xterm the text goes to PRIMARY as well: when it is taken, both places get the user's
    // content back, and when it is ignored, both keep "dictated". With the editor, PRIMARY ends as
    // it began.
    for (const auto& test : std::vector<Case>{
             {"xterm takes it", {"xterm", "XTerm"}, Take::asksForText, "dictated", "user's clip 📋", "user's primary"},
             {"xterm ignores it", {"xterm", "XTerm"}, Take::nothing, std::nullopt, "dictated", "dictated"},
             {"an editor leaves PRIMARY alone",
              {"mousepad"},
              Take::asksForText,
              "dictated",
              "user's clip 📋",
              "user's primary"},
         }) {
        SCOPED_TRACE(test.name);
        desktop.front = targetPid;
        desktop.hasField = test.take == Take::nothing;  // the mark tells soonest that nothing came
        desktop.take = test.take;
        desktop.keys = WindowKeys::of(test.windowClass);
        desktop.received.reset();
        // The clipboard carries over from case to case: the second one leaves "dictated" in both
        // places, so both are filled again each time.
        clipboard.write({{{"text/plain", "user's clip 📋"}}});
        clipboard.selectElsewhere("user's primary");
        EXPECT_TRUE(paste("dictated", targetPid).posted);
        ASSERT_TRUE(confirmed());
        EXPECT_EQ(desktop.received, test.received);
        EXPECT_EQ(clipboardText(), test.clipboard);
        EXPECT_EQ(clipboard.selectionText(), test.selection);
    }
}

TEST_F(TextPasteFlow, OfferedItemIsTransientAndMarkedSecretForClipboardManagers) {
    desktop.front = targetPid;
    desktop.hasField = false;
    std::vector<std::string> types;
    std::optional<std::string> hint;
    // Replaces the scripted key press with a main-queue job that looks at the clipboard while the
    // offer is still on it.
    TextSystem::system.postKey = [&](std::uint16_t) {
        MainQueue::shared()->post([&] {
            types = clipboardTypes();
            hint = clipboard.data(0, std::string(ClipboardPrivacy::passwordManagerHint));
            // Stands for the target asking for the text, which counts as a take when there is no
            // field to compare.
            clipboard.data(0, "text/plain");
        });
    };
    EXPECT_TRUE(paste("typed", targetPid).posted);
    ASSERT_TRUE(confirmed());
    EXPECT_EQ(types, (std::vector<std::string>{"text/plain", std::string(ClipboardPrivacy::transientType),
                                               std::string(ClipboardPrivacy::passwordManagerHint)}));
    EXPECT_EQ(hint, "secret");
}

TEST_F(TextPasteFlow, TakeIsSeenByTheFieldMarkThePasteMenuAndTheRequestTimes) {
    using Take = ScriptedDesktop::Take;
    struct Case {
        const char* name;
        Take take;
        bool hasField;
        std::optional<bool> pasteEnabled;
        bool taken;
    };
    // With a field, the cases go by whether it changed. Without one, a request for the text is
    // enough, unless the Paste menu item is disabled: then the same request does not count as a
    // take.
    for (const auto& test : std::vector<Case>{
             {"the field changed", Take::typesIntoField, true, std::nullopt, true},
             {"the field stayed", Take::nothing, true, std::nullopt, false},
             {"no field, Paste disabled", Take::asksForText, false, false, false},
             {"no field, Paste enabled, text asked for", Take::asksForText, false, true, true},
             {"no field, no menu, text asked for", Take::asksForText, false, std::nullopt, true},
             {"no field, nobody asked", Take::nothing, false, std::nullopt, false},
         }) {
        desktop.front = targetPid;
        desktop.take = test.take;
        desktop.hasField = test.hasField;
        desktop.pasteEnabled = test.pasteEnabled;
        clipboard.write({{{"text/plain", "user's"}}});
        const auto result = paste("Привет 👋", targetPid, true);
        EXPECT_TRUE(result.posted) << test.name;
        ASSERT_TRUE(confirmed()) << test.name;
        // A take brings the user's clip back and confirms the history once; otherwise the pasted
        // text stays and notPasted is reported. Both reports belong to the confirmation, so they
        // are read from `last` and not from `result`, which was copied earlier.
        EXPECT_EQ(clipboardText(), test.taken ? "user's" : "Привет 👋") << test.name;
        EXPECT_EQ(last->confirmed, test.taken ? 1 : 0) << test.name;
        EXPECT_EQ(last->left, test.taken ? std::vector<Left>{} : std::vector<Left>{Left::notPasted}) << test.name;
    }
}

TEST_F(TextPasteFlow, HistoryIsConfirmedOnlyForTheVeryFieldThatHadTheFocus) {
    desktop.front = targetPid;
    const TextSystem::HistoryField recorded = desktop.focused;
    // Moved only after `recorded` was copied. The fixture's paste() would record the focus as it
    // is now, so this test calls TextPaste::paste itself.
    desktop.focused = TextSystem::HistoryField{nullptr};  // another element has the focus now
    auto result = std::make_shared<int>(0);
    auto posted = std::async(std::launch::async, [&] {
        return TextPaste::paste("text", targetPid, false, std::nullopt,
                                TextPaste::PasteHistory{recorded, [result] { ++*result; }}, nullptr);
    });
    serveUntilReady(posted);
    EXPECT_TRUE(posted.get());
    ASSERT_TRUE(confirmed());
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(clipboardText(), "user's clip 📋") << "taken all the same";
}

TEST_F(TextPasteFlow, SelectAllComesBeforeThePasteKey) {
    desktop.front = targetPid;
    EXPECT_TRUE(paste("whole", targetPid, false, true).posted);
    ASSERT_TRUE(confirmed());
    EXPECT_EQ(desktop.noted(), (std::vector<std::string>{"select all key", "paste key"}));
}

// A field in front already is read while the 30 ms pause before typing runs; one brought to the front or selected
// whole only after it, once settled. Only that pause can put 30 ms between the read and the paste key, or between
// the start and the read.
TEST_F(TextPasteFlow, TheFieldIsReadDuringThePauseOnlyWhenItWasInFrontAlready) {
    struct Case {
        const char* name;
        pid_t front;
        bool selectAll;
        bool readDuringPause;
    };
    std::mutex mutex;
    std::optional<Clock::Instant> read, key;
    for (const auto& test : std::vector<Case>{
             {"in front", targetPid, false, true},
             {"brought to the front", otherPid, false, false},
             {"selected whole", targetPid, true, false},
         }) {
        desktop.front = test.front;
        read.reset();
        key.reset();
        // Taken afresh for each case, so the wrappers below do not pile up. Each holds a copy of
        // the call it replaces and passes on to it, so the scripted desktop still acts.
        TextSystemCalls system = calls();
        system.fieldMark = [&, fieldMark = system.fieldMark](pid_t pid) {
            const std::lock_guard lock(mutex);
            // Only the first read is kept; a later one, made to look for a change, would overwrite
            // the time with one after the key.
            if (!read) read = clock.now();
            return fieldMark(pid);
        };
        system.postKey = [&, postKey = system.postKey](std::uint16_t code) {
            {
                const std::lock_guard lock(mutex);
                if (code == 9) key = clock.now();
            }
            postKey(code);
        };
        TextSystem::system = system;
        const auto start = clock.now();
        EXPECT_TRUE(paste("text", targetPid, true, test.selectAll).posted) << test.name;
        ASSERT_TRUE(confirmed()) << test.name;
        const std::lock_guard lock(mutex);
        ASSERT_TRUE(read && key) << test.name;
        // With the field in front, a read at 0 ms is followed by the pause, so the key comes at 30
        // ms or later. In the other two cases the pause comes first, so the read itself is at
        // least 30 ms after the start.
        if (test.readDuringPause) {
            EXPECT_GE(*key - *read, 30ms) << test.name;
        } else {
            EXPECT_GE(*read - start, 30ms) << test.name;
        }
        EXPECT_EQ(last->confirmed, 1) << test.name << ": the history field was read as well";
    }
}

TEST_F(TextPasteFlow, QuickSecondPasteTakesOverTheFirstOnesSnapshot) {
    desktop.front = targetPid;
    desktop.take = ScriptedDesktop::Take::nothing;  // the first one waits for its mark until the second comes
    EXPECT_TRUE(paste("first", targetPid).posted);
    // The second paste has to find this restore pending. The clipboard holds "first" by now, so a
    // new snapshot would lose the user's clip.
    ASSERT_TRUE(TextSystem::restoring);
    desktop.take = ScriptedDesktop::Take::typesIntoField;
    EXPECT_TRUE(paste("second", targetPid).posted);
    ASSERT_TRUE(confirmed());
    EXPECT_EQ(clipboardText(), "user's clip 📋");
    passInSteps(clock, 2500ms, 5ms, [this] { main->drain(); });  // past the first one's own time limit
    EXPECT_EQ(clipboardText(), "user's clip 📋") << "the first one's late end leaves the user's clipboard alone";
}

TEST_F(TextPasteFlow, ClipboardWrittenByAnotherBeforeThePasteKeyKeepsTheirContent) {
    desktop.front = otherPid;
    desktop.comesToFront = false;
    // One main-queue job writes another clip and brings the target forward, so the front check can
    // pass and the changed clipboard is what stops the paste. It notes no step, which leaves
    // "beep" alone in the list.
    TextSystem::system.activate = [this](pid_t pid) {
        MainQueue::shared()->post([this, pid] {
            clipboard.write({{{"text/plain", "theirs ✂"}}});
            desktop.front = pid;
        });
    };
    const auto result = paste("ours", targetPid, true);
    EXPECT_FALSE(result.posted);
    EXPECT_EQ(result.left, std::vector<Left>{Left::clipboardChanged});
    EXPECT_EQ(clipboardText(), "theirs ✂");
    EXPECT_FALSE(TextSystem::restoring);
    const auto steps = desktop.noted();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "paste key"), 0);
    EXPECT_EQ(steps, std::vector<std::string>{"beep"});
}

TEST_F(TextPasteFlow, PasteIntoOurOwnWindowPutsTheTextDirectlyAndRestoresWithoutReads) {
    desktop.front = getpid();
    desktop.hasField = false;
    std::optional<std::string> seen;
    TextSystem::system.postKey = [&](std::uint16_t) { MainQueue::shared()->post([&] { seen = clipboardText(); }); };
    TextSystem::system.fieldMark = [](pid_t) -> std::optional<TextSystem::FieldMark> {
        ADD_FAILURE() << "no mark is read for our own window";
        return std::nullopt;
    };
    EXPECT_TRUE(paste("own ✓", 0).posted);
    // A quarter of the default limit: with no mark to wait for, the restore has to come within 2
    // s.
    ASSERT_TRUE(confirmed(2s));
    EXPECT_EQ(seen, "own ✓");
    EXPECT_EQ(clipboardText(), "user's clip 📋");
}

TEST_F(TextPasteFlow, PasteIntoPreviousAppHidesOursFirstAndGivesThemBackAfterThePasteKey) {
    desktop.front = targetPid;
    // Static state that the fixture does not reset, so the test sets it back to 0 at its end. It
    // supplies the target, which pasteIntoPreviousApp does not take as an argument.
    TextSystem::lastTargetPid = targetPid;
    TextSystem::system.appIsActive = [] { return true; };
    TextSystem::system.hideApp = [this] { desktop.note("hide"); };
    TextSystem::system.giveBackWindows = [this] { desktop.note("give back"); };
    auto done = std::async(std::launch::async, [] { TextPaste::pasteIntoPreviousApp("back", true); });
    serveUntilReady(done);
    done.get();
    ASSERT_TRUE(confirmed());
    // The order matters: our windows go before the first key, so that neither key lands in them,
    // and come back only after the paste key.
    EXPECT_EQ(desktop.noted(), (std::vector<std::string>{"hide", "select all key", "paste key", "give back"}));
    TextSystem::lastTargetPid = 0;
}

TEST(PasteSource, CountsOnlyTheTargetClientsRequestsOnceItIsKnown) {
    PasteSource source("text");
    EXPECT_EQ(source.provide(7), "text");
    source.provide(std::nullopt);
    EXPECT_EQ(source.times().size(), 2u) << "no target known: every request counts";
    // The target also filters requests made before it was known. By the last check there were
    // four, from 7, an unknown client, 7 and 9; both from 7 drop out, which leaves 2.
    source.setTarget(9);
    source.provide(7);  // a clipboard manager
    source.provide(9);  // the target
    EXPECT_EQ(source.times().size(), 2u) << "the unknown asker and the target";
}

}  // namespace
}  // namespace tolvex::test
