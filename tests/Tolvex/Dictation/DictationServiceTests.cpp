#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Dictation/DictationService.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Phase = DictationService::Phase;

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a phase is added. The "?" answers for a value outside the enumerators.
std::string phaseName(Phase phase) {
    switch (phase) {
        case Phase::idle:
            return "idle";
        case Phase::recording:
            return "recording";
        case Phase::transcribing:
            return "transcribing";
        case Phase::error:
            return "error";
    }
    return "?";
}

// The helpers here read members that fresh() and makeService() replace. Go through the members
// each time and don't keep a service or recorder from an earlier row.
class DictationServiceTest : public DictationFixture {
protected:
    void press() { service->toggle(std::nullopt); }

    // The service as the pill and the tests see it, in one line.
    std::string describe() {
        // One string compares the whole outcome at once. The steps are appended in the order they
        // were noted, so an expected text also fixes their order and number: "bind escape; bind
        // escape" means bound twice with no unbinding between.
        std::string text = phaseName(service->phase());
        text += "; " + service->message().value_or("-");
        text += pill ? "; pill" : "; no pill";
        text += escape ? "; escape" : "; no escape";
        text += "; run " + std::to_string(service->context().run());
        for (const auto& step : steps) text += "; " + step;
        return text;
    }

    // A press returns before its start is over, so the phase alone isn't enough: an error or idle
    // phase can be seen while a start is still on its way. Waiting for starting() to be false as
    // well keeps the next press from being dropped.
    bool phaseIs(Phase phase) {
        return runUntil([&] { return service->phase() == phase && !service->starting(); });
    }

    // The bound Escape action, as the hotkey center runs it.
    void pressEscape() {
        // In a void helper a failed ASSERT leaves the helper and not the test, so the caller goes
        // on to its own checks.
        ASSERT_TRUE(escape);
        // The action cancels the run, which unbinds Escape and empties the fixture's function. The
        // copy keeps the callable alive until it has returned.
        const auto action = escape;
        action();
    }

    // A tenth of a second is 1600 samples, so appendLoud(5) adds the 8000 that the finished runs
    // are compared with.
    void appendLoud(int tenths) {
        for (int i = 0; i < tenths; ++i) recorder->appendSamples(tenth(0.5f));
    }
};

// The script runs on a renewed fixture, and what describe() gives afterwards must equal the
// expected text.
struct Row {
    std::string name;
    std::function<void()> script;
    std::string expected;
};

// A press while something is missing says what, with the way there, for as long as the notice stays; a new
// failure's message carries no button.
TEST_F(DictationServiceTest, APressWhileSomethingIsMissingSaysWhatWithTheWayThere) {
    // The flags say what is present, so a row with one of them false lacks that one thing. An
    // empty action stands for a notice without a button, used where the user has nothing to do but
    // wait.
    struct Case {
        const char* what;
        bool enabled;
        const char* source;
        bool model, vad;
        std::string message;
        std::optional<std::string> action;
    };
    for (const auto& c : {
             Case{"switched off", false, "local", true, true,
                  "Dictation is switched off. It is switched on in Settings → Dictation.", "Settings…"},
             Case{"no speech model", true, "local", false, true, "Dictation needs the speech model.", "Download…"},
             Case{"in the cloud without the detection model, which comes down by itself", true, "cloud", true, false,
                  "Dictation waits for the speech detection model, which downloads by itself. Try again in a moment.",
                  std::nullopt},
         }) {
        SCOPED_TRACE(c.what);
        // Just the service is renewed here, and settings and models carry over. That's why every
        // row writes both settings and both models, the present ones included.
        service = makeService();
        state->settings().store().save({{"dictationEnabled", c.enabled}, {"dictationAsrProvider", c.source}});
        installModels(c.model, c.vad);
        press();
        ASSERT_EQ(service->phase(), Phase::error);
        EXPECT_EQ(service->message(), c.message);
        EXPECT_EQ(service->noticeAction(), c.action);
        EXPECT_TRUE(pill);
        // The notice's timer must be asleep on the clock before the time moves, or the advance
        // could pass it by and the notice would stay longer than expected.
        clock.waitForSleepers(1);
        // Stops one millisecond short of the notice's end; the single millisecond further down
        // then completes it. Together they pin the duration from both sides.
        clock.advance(std::chrono::milliseconds(int(DictationService::missingSeconds * 1000) - 1));
        settle();
        EXPECT_EQ(service->phase(), Phase::error) << "still there to be read";
        clock.advance(1ms);
        EXPECT_TRUE(phaseIs(Phase::idle));
        EXPECT_EQ(service->noticeAction(), std::nullopt);
        // A refused press ends before the recorder is touched, so nothing was started and stopped
        // again.
        EXPECT_EQ(recorder->starts, 0);
    }
    service->showError("broken", 3.5);
    EXPECT_EQ(service->noticeAction(), std::nullopt);
}

TEST_F(DictationServiceTest, PhaseMachine) {
    // The run number in the expected texts goes up when a run ends, not when it starts. A first
    // recording shows run 0, the second press or a failed start makes it 1, and a cancel after
    // either makes it 2. A refusal for a missing item, a direct showError and a cancel in idle
    // leave it at 0.
    const std::vector<Row> rows = {
        {"a press starts a recording",
         [&] {
             press();
             EXPECT_TRUE(recording());
         },
         "recording; -; pill; escape; run 0; bind escape"},
        {"switched off: the pill says so at once; its button opens the settings and the pill goes",
         [&] {
             state->settings().store().save({{"dictationEnabled", false}});
             press();
             EXPECT_EQ(service->phase(), Phase::error);
             EXPECT_EQ(service->noticeAction(), "Settings…");
             // The notice's action is gone as soon as this call returns, which the next line
             // checks without waiting. The "voice settings" step in the expected text is the trace
             // of the settings being opened.
             service->runNoticeAction();
             EXPECT_EQ(service->noticeAction(), std::nullopt);
             settle();
             EXPECT_EQ(recorder->starts, 0);
         },
         "idle; -; no pill; no escape; run 0; voice settings"},
        {"the microphone refused: its error for 3.5 s, then idle",
         [&] {
             // Both answers are needed: the first says access isn't granted yet, the second that
             // asking for it fails too. The row that allows the microphone replaces just the
             // first.
             service->microphonePermission.authorized = [] { return false; };
             service->microphonePermission.request = [] { return false; };
             press();
             EXPECT_TRUE(phaseIs(Phase::error));
             EXPECT_EQ(service->message(), "Tolvex has no access to the microphone.");
             clock.waitForSleepers(1);
             clock.advance(3499ms);
             settle();
             EXPECT_EQ(service->phase(), Phase::error);
             clock.advance(1ms);
             EXPECT_TRUE(phaseIs(Phase::idle));
             EXPECT_EQ(recorder->starts, 0);
         },
         "idle; -; no pill; no escape; run 1"},
        {"the microphone allowed when asked",
         [&] {
             service->microphonePermission.authorized = [] { return false; };
             // press() returns nothing, so the comma operator joins it with recording(), whose
             // result is what EXPECT_TRUE tests.
             EXPECT_TRUE((press(), recording()));
         },
         "recording; -; pill; escape; run 0; bind escape"},
        {"the recorder fails to start: its error's text",
         [&] {
             // The key is turned into its text for the message. No "bind escape" appears in the
             // expected text, because Escape is bound once the recorder runs and this start never
             // gets there.
             recorder->failure = ModelError::keyed("err.noMicInput");
             press();
             EXPECT_TRUE(phaseIs(Phase::error));
         },
         "error; No microphone input.; pill; no escape; run 1"},
        {"the second press: transcribing, Escape bound again, the tail, then finish",
         [&] {
             press();
             ASSERT_TRUE(recording());
             appendLoud(5);
             press();
             EXPECT_EQ(service->phase(), Phase::transcribing);
             ASSERT_TRUE(runUntil([&] { return finishedRuns().size() == 1; }, 25ms));
             EXPECT_EQ(finishedRuns()[0].samples.size(), 8000u);
             // The second press has already raised the number from 0 to 1, and the finished run
             // carries the raised one, the same that describe() shows.
             EXPECT_EQ(finishedRuns()[0].run, 1);
         },
         "transcribing; -; pill; escape; run 1; bind escape; bind escape"},
        {"a press while transcribing changes nothing",
         [&] {
             press();
             ASSERT_TRUE(recording());
             press();
             // This press falls into the tail and the later one comes after the run was handed
             // over. The phase is transcribing both times, so neither may start the recorder
             // again.
             press();
             ASSERT_TRUE(runUntil([&] { return finishedRuns().size() == 1; }, 25ms));
             press();
             settle();
             EXPECT_EQ(recorder->starts, 1);
         },
         "transcribing; -; pill; escape; run 1; bind escape; bind escape"},
        {"Escape while recording: idle",
         [&] {
             press();
             ASSERT_TRUE(recording());
             pressEscape();
             EXPECT_FALSE(recorder->running());
         },
         "idle; -; no pill; no escape; run 1; bind escape; unbind escape"},
        {"Escape while transcribing: idle, and the run's tail drops its samples",
         [&] {
             press();
             ASSERT_TRUE(recording());
             press();
             pressEscape();
             // One second is well beyond the 0.35 s limit of the tail, so samples that were still
             // going to be handed over would have arrived by the check. The press made the run
             // number 1 and Escape made it 2, which leaves the tail with an outdated run.
             clock.advance(1s);
             settle();
             EXPECT_TRUE(finishedRuns().empty());
         },
         "idle; -; no pill; no escape; run 2; bind escape; bind escape; unbind escape"},
        {"cancel in idle does nothing",
         [&] {
             service->cancel();
             // A cancel that did count in idle would show up in the session number even if phase
             // and run stayed the same.
             EXPECT_EQ(service->context().session(), 0);
         },
         "idle; -; no pill; no escape; run 0"},
        {"cancel in error clears it at once",
         [&] {
             recorder->failure = ModelError("broken");
             press();
             ASSERT_TRUE(phaseIs(Phase::error));
             service->cancel();
         },
         "idle; -; no pill; no escape; run 2"},
        {"two errors less than 3.5 s apart: the first one's timer leaves the second alone",
         [&] {
             // The first error would end at 3.5 s; the second is shown at 2 s and ends at 5.5 s.
             // Advancing 1.5 s reaches 3.5 s, where the first timer fires and must leave "second"
             // in place. Another 2 s reaches 5.5 s and clears it. Waiting for two sleepers shows
             // that the first timer is still running beside the second.
             service->showError("first", 3.5);
             clock.waitForSleepers(1);
             clock.advance(2s);
             service->showError("second", 3.5);
             clock.waitForSleepers(2);
             clock.advance(1500ms);
             settle();
             EXPECT_EQ(service->message(), "second");
             clock.advance(2s);
             EXPECT_TRUE(phaseIs(Phase::idle));
         },
         "idle; -; no pill; no escape; run 0"},
        {"a press in error starts at once; the old error's timer finds the phase changed",
         [&] {
             recorder->failure = ModelError("broken");
             press();
             ASSERT_TRUE(phaseIs(Phase::error));
             recorder->failure.reset();
             press();
             ASSERT_TRUE(recording());
             // Four seconds pass the error's 3.5 s, so its timer has fired by now. It must not
             // turn the running recording back to idle.
             clock.advance(4s);
             settle();
         },
         "recording; -; pill; escape; run 1; bind escape"},
        {"presses while a start waits are dropped",
         [&] {
             // Holding the start keeps the service between press and recording for as long as the
             // test likes. If the two extra presses counted, they would end the run or start the
             // recorder a second time.
             recorder->holdStarts();
             press();
             ASSERT_TRUE(startsHeld(1));
             press();
             press();
             recorder->release();
             ASSERT_TRUE(recording());
             EXPECT_EQ(recorder->starts, 1);
         },
         "recording; -; pill; escape; run 0; bind escape"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        // A failed ASSERT inside a script leaves just the script. The final text is still
        // compared, and the remaining rows still run.
        row.script();
        EXPECT_EQ(describe(), row.expected);
    }
}

// The dictation switch is on only when it holds the boolean true: a number, a text or nothing counts as off.
TEST_F(DictationServiceTest, OnlyASwitchedOnDictationIsAvailable) {
    const std::vector<std::pair<nlohmann::json, bool>> cases = {
        {true, true}, {1, false}, {false, false}, {0, false}, {"yes", false}, {nullptr, false},
    };
    for (const auto& [value, available] : cases) {
        SCOPED_TRACE(value.dump());
        state->settings().store().save({{"dictationEnabled", value}});
        EXPECT_EQ(service->isAvailable(), available);
        // The reason given must agree with the availability: each value other than true is
        // reported as the switch being off, and true must not be.
        EXPECT_EQ(service->missing() == DictationService::Missing::switchedOff, !available);
    }
}

// The update offer waits while the dictation is not idle: a recording, a transcription and a shown error are not;
// the phase before the first press, after an error's time and after a cancel is.
TEST_F(DictationServiceTest, OnlyTheIdlePhaseIsIdle) {
    struct Case {
        std::string name;
        std::function<void()> reach;
        Phase phase;
        bool idle;
    };
    // The failure stays set on the recorder afterwards. Later rows that need a working start
    // depend on fresh() coming first.
    const auto fail = [&] {
        recorder->failure = ModelError("broken");
        press();
        ASSERT_TRUE(phaseIs(Phase::error));
    };
    const std::vector<Case> cases = {
        {"before the first press", [] {}, Phase::idle, true},
        {"recording", [&] { EXPECT_TRUE((press(), recording())); }, Phase::recording, false},
        {"transcribing",
         [&] {
             press();
             ASSERT_TRUE(recording());
             press();
         },
         Phase::transcribing, false},
        {"an error shown", fail, Phase::error, false},
        {"the error's time over",
         [&] {
             fail();
             clock.waitForSleepers(1);
             clock.advance(3500ms);
             ASSERT_TRUE(phaseIs(Phase::idle));
         },
         Phase::idle, true},
        {"a recording cancelled",
         [&] {
             press();
             ASSERT_TRUE(recording());
             service->cancel();
         },
         Phase::idle, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fresh();
        test.reach();
        EXPECT_EQ(service->phase(), test.phase);
        EXPECT_EQ(service->isIdle(), test.idle);
    }
}

// The tail after the second press, in virtual time: how long the microphone stays open.
TEST_F(DictationServiceTest, TheTailEndsOnQuietOrAfterItsLimit) {
    // The sample counts start from the 8000 appended before the second press. Two tenths added
    // during the tail bring them to 11200, whether they were quiet, loud or still pending.
    struct Tail {
        std::string name;
        std::function<void()> beforePress;
        std::function<void()> duringTail;  // once the tail has noted the recorder's count
        Clock::Duration lasts;
        std::size_t samples;
    };
    const auto none = [] {};
    const auto quiet = [&] {
        recorder->appendSamples(tenth(0.0001f));
        recorder->appendSamples(tenth(0.0001f));
    };
    const std::vector<Tail> tails = {
        {"no new samples: the whole 0.35 s", none, none, 350ms, 8000},
        {"quiet new samples: the first tick", none, quiet, 25ms, 11200},
        {"quiet samples short of a chunk: flushed at the first tick", none,
         [&] {
             recorder->appendPending(tenth(0.0001f));
             recorder->appendPending(tenth(0.0001f));
         },
         25ms, 11200},
        {"loud new samples: the whole 0.35 s", none, [&] { appendLoud(2); }, 350ms, 11200},
        {"the recorder stopped already: no tail", [&] { recorder->stop(); }, none, 0ms, 8000},
    };
    for (const auto& tail : tails) {
        SCOPED_TRACE(tail.name);
        fresh();
        press();
        ASSERT_TRUE(recording());
        appendLoud(5);
        tail.beforePress();
        // Taken before the press, so the measured time covers the whole way from the press to the
        // handover.
        const auto pressed = clock.now();
        press();
        // A recorder that has stopped gives no tail, so there would be no timer to wait for. In
        // the other rows the samples must come after the tail has begun, since those present
        // earlier don't count as new.
        if (recorder->running()) {
            clock.waitForSleepers(1);
            tail.duringTail();
        }
        // The clock moves in the 25 ms steps of the tail's own tick, so the exact comparison below
        // holds. A coarser step would hand the run over late by the clock and blur 25 ms into the
        // step's size.
        ASSERT_TRUE(runUntil([&] { return finishedRuns().size() == 1; }, 25ms));
        EXPECT_EQ(finishedRuns()[0].at - pressed, tail.lasts);
        EXPECT_EQ(finishedRuns()[0].samples.size(), tail.samples);
    }
}

// A cancel while the recorder still starts: the start ends quietly instead of leaving a recording without a
// microphone, and the next run hands only its own samples to finish.
TEST_F(DictationServiceTest, ACancelDuringAStartLeavesNoDeadRecording) {
    // The held start follows a shown error, a phase in which a cancel acts. In idle a cancel does
    // nothing, as a row of PhaseMachine checks.
    recorder->failure = ModelError("broken");
    press();
    ASSERT_TRUE(phaseIs(Phase::error));
    recorder->failure.reset();
    recorder->holdStarts();
    press();
    ASSERT_TRUE(startsHeld(1));
    recorder->appendSamples(tenth(0.3f));  // the held run hears something
    service->cancel();
    ASSERT_TRUE(phaseIs(Phase::idle));
    settle();
    EXPECT_EQ(service->phase(), Phase::idle);
    EXPECT_FALSE(recorder->running());

    // Released only after the cancel has been checked, so the idle phase above can't come from the
    // held start having completed. From here on starts go through again.
    recorder->release();
    press();
    ASSERT_TRUE(recording());
    // The level differs from the 0.3 of the held run, so left-over samples would show in the
    // values as well as in the length. The local name hides the fixture's fresh() for the rest of
    // the test.
    const auto fresh = tenth(0.7f);
    recorder->appendSamples(fresh);
    press();
    ASSERT_TRUE(runUntil([&] { return finishedRuns().size() == 1; }, 25ms));
    EXPECT_EQ(finishedRuns()[0].samples, fresh);
}

TEST_F(DictationServiceTest, LevelsAreAlwaysTheLatestEighteen) {
    EXPECT_EQ(service->levels().size(), 18u);
    // Forty levels go in and eighteen stay, so the oldest one left is number 23, or 0.23. The
    // exact comparison is sound because dividing 23 by 100 as floats rounds to the same value as
    // the literal.
    for (int i = 1; i <= 40; ++i) recorder->onLevel(static_cast<float>(i) / 100);
    EXPECT_EQ(service->levels().front(), 0.23f);
    EXPECT_EQ(service->levels().back(), 0.40f);
    press();
    ASSERT_TRUE(recording());
    for (const float level : service->levels()) EXPECT_EQ(level, 0.0f);  // a start begins from zeros
    recorder->onLevel(0.5f);
    EXPECT_EQ(service->levels().back(), 0.5f);
    EXPECT_EQ(service->levels().size(), 18u);
}

// Where the text goes, and which field of another application is captured for the history.
TEST_F(DictationServiceTest, TheTargetIsChosenAtStart) {
    struct Case {
        std::string name;
        std::optional<bool> intoMainWindow;
        bool mainWindowFocused;
        std::optional<std::int32_t> frontmost;
        DictationInsertion::Target target;
        std::optional<std::int32_t> fieldOf;  // whose focused field is read
    };
    // A target is a process id and whether it is the main window, which has id 0. An argument
    // decides before the focus does, and an id of 0 in front counts as no id, so both fall back to
    // the last target, 777.
    const std::vector<Case> cases = {
        {"the main window by argument", true, false, 4242, {0, true}, std::nullopt},
        {"the main window in front", std::nullopt, true, 4242, {0, true}, std::nullopt},
        {"another application in front", std::nullopt, false, 4242, {4242, false}, 4242},
        {"not the main window, even when it has the focus", false, true, 4242, {4242, false}, 4242},
        {"no process id in front: the last target", std::nullopt, false, std::nullopt, {777, false}, 777},
        {"process id 0 in front: the last target", std::nullopt, false, 0, {777, false}, 777},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fresh();
        TextSystem::lastTargetPid = 777;
        TextSystem::system.frontmostPid = [&] { return test.frontmost; };
        // Stays empty unless a field is asked for, so for the main window it shows that no other
        // application's field was read.
        std::optional<std::int32_t> askedPid;
        TextSystem::system.historyField = [&](pid_t pid) {
            askedPid = pid;
            return TextSystem::HistoryField{};
        };
        service->mainWindowFocused = [&] { return test.mainWindowFocused; };
        service->toggle(test.intoMainWindow);
        ASSERT_TRUE(recording());
        EXPECT_EQ(service->insertion().target(), test.target);
        // The field is read apart from the start. Waiting for it here makes sure that askedPid has
        // its final value before it is compared.
        const auto field = service->insertion().historyField().wait({});
        EXPECT_EQ(field.has_value(), test.fieldOf.has_value());
        EXPECT_EQ(askedPid, test.fieldOf);
        // Dictating into the main window must leave the remembered application alone. Any other
        // target is remembered: 4242 replaces 777, and the fallback rows store 777 again.
        EXPECT_EQ(TextSystem::lastTargetPid, test.target.mainWindow ? 777 : test.target.pid);
    }
}

}  // namespace
}  // namespace tolvex::test
