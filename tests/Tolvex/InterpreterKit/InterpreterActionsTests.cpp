/*
 * Drives the interpreter's controls through `InterpreterActions` and reads back what each use
 * leaves behind: the stored settings, the settings' version as a count of saves, the service's
 * message and the calls a recording speaking queue received. Most checks are tables whose rows
 * first put the settings into a known state, take the version, then set one binding, so
 * preparation is not counted as a save. The copy tests use a second fixture, which rebuilds the
 * service on a manual clock; there time moves only when the test advances it, and the main queue
 * has to be drained for a timer's effect to be seen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "InterpreterKit/InterpreterActions.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "support/VirtualTime.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A speaking queue that writes down what the controls ask of it.
class RecordingSpeech final : public InterpreterSpeech {
public:
    using InterpreterSpeech::InterpreterSpeech;
    // These three write `calls` without a lock. The tests read it right after setting a binding,
    // with no wait, so the controls must make these calls before `set` returns.
    void syncDuck() override { calls.push_back("syncDuck"); }
    void warmUp(const std::string& targetLang) override { calls.push_back("warmUp " + targetLang); }
    void stop() override { calls.push_back("stop"); }
    // Called on a worker.
    bool preview(const std::string& voice, const std::string& lang, std::optional<SpeechSource> source,
                 std::stop_token) override {
        const std::lock_guard lock(mutex_);
        // One entry reads like "supertonic:F2 ru none"; the last word tells whether the caller
        // passed a speech source.
        previews_.push_back(voice + " " + lang + " " + (source ? "given" : "none"));
        return true;
    }
    // Returns a copy made under the lock, so a test can sort it while workers may still add
    // entries.
    std::vector<std::string> previews() const {
        const std::lock_guard lock(mutex_);
        return previews_;
    }

    std::vector<std::string> calls;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> previews_;
};

class InterpreterActionsTest : public ViewFixture {
protected:
    InterpreterActionsTest() {
        // The language the voice switch's rows expect in "warmUp ru".
        service->targetLang.set("ru");
        state->settings().save({{"interpreterDuckVolume", 0.5}});
    }

    // The raw stored value, without the defaults that the bindings' `get` applies: a stored "no"
    // comes back as "no", while the highlight binding reads it as on.
    std::optional<nlohmann::json> saved(std::string_view key) const { return state->settings().store()[key]; }

    // Declared before `actions`, which uses it, and so destroyed after it: the end of `actions`
    // waits for previews that still run on this object.
    RecordingSpeech speech{state->settings(), state->models()};
    InterpreterActions actions{state->settings(), state->models(), *service, *service, speech};
};

TEST_F(InterpreterActionsTest, TheVoiceSwitchSavesDucksWarmsUpShowsTheNoticeWhileRunningAndStopsWhenOff) {
    struct Row {
        bool on, running;
        std::vector<std::string> calls;
        std::optional<std::string> message;
    };
    const std::string earlier = "earlier";
    const std::string notice = text("interp.noDownloadedVoiceNotice");
    // The message changes only while the interpreter runs: switching on puts the notice there,
    // switching off clears it. In the stopped rows "earlier" has to survive. Ducking is
    // synchronised in all four rows, before the warm-up or the stop.
    for (const Row& row : std::vector<Row>{
             {true, true, {"syncDuck", "warmUp ru"}, notice},
             {true, false, {"syncDuck", "warmUp ru"}, earlier},
             {false, true, {"syncDuck", "stop"}, std::nullopt},
             {false, false, {"syncDuck", "stop"}, earlier},
         }) {
        speech.calls.clear();
        service->message.set(earlier);
        service->running.set(row.running);
        const auto version = state->settings().version();
        // The argument is what the binding shows, not what gets saved. Passing the opposite of the
        // new value makes each `set` a real flip, as a user's click would be.
        actions.speaksAloud(!row.on).set(row.on);
        EXPECT_EQ(saved("interpreterTtsEnabled"), nlohmann::json(row.on)) << row.on << row.running;
        EXPECT_EQ(state->settings().version(), version + 1);
        EXPECT_EQ(speech.calls, row.calls) << row.on << row.running;
        EXPECT_EQ(service->message(), row.message) << row.on << row.running;
        if (row.running) {
            EXPECT_EQ(service->notice(), row.message == earlier ? std::nullopt : row.message);
        }
    }
    // `get` returns the argument and not the setting: the last row stored false, yet this one is
    // true.
    EXPECT_TRUE(actions.speaksAloud(true).get());
    EXPECT_FALSE(actions.speaksAloud(false).get());
}

TEST_F(InterpreterActionsTest, TheTempoTurnsAdaptiveAtZeroAndSavesAFixedRateWithinTheRange) {
    struct Row {
        double value;
        bool adaptive;
        std::optional<double> rate;  // stored afterwards
        double shown;
    };
    state->settings().save({{"interpreterTtsRate", 1.26}});
    // Taken from the models, so the rows for 2.5 and 0.1 follow the range if it changes.
    const double top = state->models().ttsRates().upper;
    for (const Row& row : std::vector<Row>{
             {0, true, 0, 0},  // Auto is stored, for the next run too
             {-1, true, 0, 0},
             {1.2, false, 1.2, 1.2},
             {2.5, false, top, top},  // above the range: its top
             {0.1, false, state->models().ttsRates().lower, state->models().ttsRates().lower},
         }) {
        speech.calls.clear();
        // Each row starts in the other mode, 1.26 before an adaptive row and 0 before a fixed one,
        // so a `set` that did nothing would fail.
        state->settings().save({{"interpreterTtsRate", row.adaptive ? 1.26 : 0}});
        const auto version = state->settings().version();
        actions.tempo().set(row.value);
        // `RecordingSpeech` does not override this, so the answer is the real queue's own view of
        // the saved rate.
        EXPECT_EQ(speech.adaptiveTempo(), row.adaptive) << row.value;
        EXPECT_EQ(state->settings().store()["interpreterTtsRate"], row.rate) << row.value;
        EXPECT_EQ(state->settings().version(), version + 1);
        EXPECT_EQ(speech.calls, std::vector<std::string>{"syncDuck"});
        EXPECT_DOUBLE_EQ(actions.tempo().get(), row.shown) << row.value;
    }
    // Shown to one decimal, halves away from zero.
    state->settings().save({{"interpreterTtsRate", 1.25}});
    // 1.25 is exact in binary and therefore a true tie; rounding halves to even would show 1.2.
    EXPECT_DOUBLE_EQ(actions.tempo().get(), 1.3);
    state->settings().save({{"interpreterTtsRate", -2}});
    EXPECT_DOUBLE_EQ(actions.tempo().get(), 0) << "a rate at or below 0 is Auto";
}

TEST_F(InterpreterActionsTest, TheDuckAndGapSaveWhatTheirChoiceMeans) {
    struct Row {
        std::string binding;
        double value;
        nlohmann::json::object_t stored;
    };
    // A level of -1 means no ducking: it turns the switch off and leaves the volume at 0.5 for the
    // next time. Other values turn it on and are limited, 1.5 to 1.0; gaps are limited to 0 to
    // 2000, so 3000 becomes 2000 and -5 becomes 0.
    for (const Row& row : std::vector<Row>{
             {"duck", -1, {{"interpreterDuckOriginal", false}, {"interpreterDuckVolume", 0.5}}},
             {"duck", 0.3, {{"interpreterDuckOriginal", true}, {"interpreterDuckVolume", 0.3}}},
             {"duck", 1.5, {{"interpreterDuckOriginal", true}, {"interpreterDuckVolume", 1.0}}},
             {"gap", 3000, {{"interpreterTtsGapMs", 2000}}},
             {"gap", -5, {{"interpreterTtsGapMs", 0}}},
             {"gap", 400, {{"interpreterTtsGapMs", 400}}},
         }) {
        speech.calls.clear();
        state->settings().save({{"interpreterDuckVolume", 0.5}});
        const auto version = state->settings().version();
        if (row.binding == "duck")
            actions.duckLevel(true, 0.5).set(row.value);
        else
            actions.phraseGap(InterpreterActions::gapChoices(), 250).set(row.value);
        for (const auto& [key, value] : row.stored) EXPECT_EQ(saved(key), value) << row.binding << row.value << key;
        // The 0.3 row changes both the switch and the volume, so the two keys must go into a
        // single save.
        EXPECT_EQ(state->settings().version(), version + 1) << "one save";
        EXPECT_EQ(speech.calls, std::vector<std::string>{"syncDuck"});
    }
    // The shown level comes from the arguments: the stored volume is 0.5 here, yet 0.2 is shown,
    // and -1 when ducking is off.
    EXPECT_DOUBLE_EQ(actions.duckLevel(true, 0.2).get(), 0.2);
    EXPECT_DOUBLE_EQ(actions.duckLevel(false, 0.2).get(), -1);
}

TEST_F(InterpreterActionsTest, TheNearestChoiceKeepsTheFirstOfATie) {
    const std::vector<double> gaps{0, 100, 150, 250, 400, 600, 800, 1000, 1500, 2000};
    const std::vector<double> levels{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    struct Row {
        const std::vector<double>& choices;
        double value, nearest;
    };
    // A named vector because `Row` keeps a reference to its choices; a temporary would be gone
    // before the loop reads it.
    const std::vector<double> none;
    // 125 is 25 away from both 100 and 150, and 0.25 lies midway between 0.2 and 0.3; the earlier
    // choice wins. Values outside the list go to its nearest end, and an empty list gives the
    // value back unchanged.
    for (const Row& row : std::vector<Row>{{gaps, 300, 250},
                                           {gaps, 125, 100},
                                           {gaps, 5000, 2000},
                                           {gaps, -20, 0},
                                           {levels, 1.0, 0.9},
                                           {levels, 0.25, 0.2},
                                           {none, 333, 333}})
        EXPECT_DOUBLE_EQ(InterpreterActions::nearest(row.choices, row.value), row.nearest) << row.value;
    // The gap's binding shows its value through the same choice of the nearest.
    EXPECT_DOUBLE_EQ(actions.phraseGap(gaps, 125).get(), 100);
}

TEST_F(InterpreterActionsTest, TheVoiceHighlightAndAutoScrollSaveTheirSetting) {
    actions.voiceChoice().set("supertonic:M2");
    EXPECT_EQ(saved("interpreterTtsVoice"), "supertonic:M2");
    EXPECT_EQ(speech.calls, std::vector<std::string>{"syncDuck"});
    EXPECT_EQ(actions.voiceChoice().get(), "supertonic:M2");

    for (auto [binding, key] : {std::pair{&InterpreterActions::highlightWord, "interpreterHighlightWord"},
                                std::pair{&InterpreterActions::autoScroll, "interpreterAutoScroll"}}) {
        // Has to come before the save below, while the key is still absent.
        EXPECT_TRUE((actions.*binding)().get()) << key << ": on when absent";
        state->settings().save({{key, "no"}});
        EXPECT_TRUE((actions.*binding)().get()) << key << ": on when not a Boolean";
        (actions.*binding)().set(false);
        EXPECT_EQ(saved(key), false);
        EXPECT_FALSE((actions.*binding)().get());
    }
}

TEST_F(InterpreterActionsTest, ThePreviewSpeaksTheChosenVoiceInTheTargetLanguageFromNoGivenSource) {
    state->settings().save({{"interpreterTtsVoice", "supertonic:F2"}});
    {
        // Its own instance instead of the fixture's, because only its destruction guarantees that
        // both previews are recorded before they are read.
        InterpreterActions previewing(state->settings(), state->models(), *service, *service, speech);
        previewing.previewVoice();
        // Changed straight after the first request, which must still speak "ru": the language is
        // taken when the preview is asked for, not when the worker gets to it.
        service->targetLang.set("de");
        previewing.previewVoice();
    }  // the actions' end waits for their previews
    auto previews = speech.previews();
    // The two previews may finish in either order.
    std::ranges::sort(previews);
    EXPECT_EQ(previews, (std::vector<std::string>{"supertonic:F2 de none", "supertonic:F2 ru none"}));
}

TEST_F(InterpreterActionsTest, TheFontStepsSaveWithinTheirRange) {
    struct Row {
        std::optional<nlohmann::json> stored;
        double smaller, larger;
    };
    // A step is 2 within 13 to 34, starting from 18 when nothing usable is stored. The stored size
    // is limited before the step as well as after: 40 counts as 34 and shrinks to 32, not to 34,
    // and 12 counts as 13 and grows to 15, not to 14.
    for (const Row& row : std::vector<Row>{{std::nullopt, 16, 20},
                                           {13, 13, 15},
                                           {34, 32, 34},
                                           {40, 32, 34},
                                           {"big", 16, 20},
                                           {12, 13, 15},
                                           {20, 18, 22}}) {
        for (const bool larger : {false, true}) {
            // Saved anew for each direction, since the step before overwrote it. The row without a
            // value saves null, which has to behave like no setting.
            state->settings().save({{"interpreterFontSize", row.stored.value_or(nullptr)}});
            actions.stepFont(larger);
            const auto size = saved("interpreterFontSize");
            // The step stores a floating-point number even when it started from an integer such as
            // 13.
            ASSERT_TRUE(size && size->is_number_float()) << (row.stored ? row.stored->dump() : "absent");
            EXPECT_DOUBLE_EQ(size->get<double>(), larger ? row.larger : row.smaller)
                << (row.stored ? row.stored->dump() : "absent") << larger;
        }
    }
}

TEST_F(InterpreterActionsTest, ThePinWithoutAWindowOnlySaves) {
    const auto version = state->settings().version();
    // The argument is the pin's present state, and its opposite is saved.
    actions.togglePin(true);
    EXPECT_EQ(saved("interpreterAlwaysOnTop"), false);
    actions.togglePin(false);
    EXPECT_EQ(saved("interpreterAlwaysOnTop"), true);
    EXPECT_EQ(state->settings().version(), version + 2);
}

// The copy and its mark in virtual time.
class InterpreterCopyTest : public ViewFixture {
protected:
    InterpreterCopyTest() {
        // The fixture's service ends before its replacement is built, so two services never share
        // this state; the new one gets the manual clock on which the copy timers sleep.
        service.reset();
        service =
            std::make_unique<ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                          state->shared(), state->links(), std::make_shared<StandInRecorder>(), clock);
        service->sentences.set({{.id = 1, .source = "Good morning.", .translation = "Доброе утро.", .done = true},
                                {.id = 2, .source = "How are you?", .translation = "Как дела?", .done = true}});
    }
    // Waits until this many copy timers sleep on the clock.
    void sleepers(std::size_t count) {
        // Advancing the clock before a timer sleeps on it would leave that timer counting from the
        // later time, and the moments checked below would shift.
        runMainUntil(*main, [&] { return clock.sleeperCount() == count; });
    }

    ManualClock clock;
    QObject owner;
    // Each call of the mark callback in order: true when it is set, false when a timer clears it.
    std::vector<bool> marks;
};

TEST_F(InterpreterCopyTest, TheClipboardHoldsTheWholeTranslationAndTheFirstTimerClearsTheMark) {
    InterpreterActions actions(state->settings(), state->models(), *service, *service, service->speech());
    const auto mark = [this](bool copied) { marks.push_back(copied); };
    const auto drain = [this] { main->drain(); };
    actions.copyWithMark(&owner, mark);
    const std::string whole = service->liveSession().wholeTranslation();
    EXPECT_NE(whole.find("Доброе утро."), std::string::npos);
    EXPECT_NE(whole.find("Как дела?"), std::string::npos);
    EXPECT_EQ(TextSystem::system.clipboard().data(0, "text/plain"), whole);
    // The mark is set within the call itself, before the main queue is drained.
    EXPECT_EQ(marks, std::vector<bool>{true});
    sleepers(1);

    passInSteps(clock, 1s, 100ms, drain);
    actions.copyWithMark(&owner, mark);
    EXPECT_EQ(marks, (std::vector<bool>{true, true}));
    sleepers(2);
    // Now 1.4 s after the first copy and 0.4 s after the second; neither timer is due.
    passInSteps(clock, 400ms, 100ms, drain);
    EXPECT_EQ(marks, (std::vector<bool>{true, true})) << "1.4 s after the first copy";
    // The first copy's timer clears the mark although the second copy is only 0.5 s old: a new
    // copy does not cancel or extend an earlier timer.
    clock.advance(100ms);
    runMainUntil(*main, [&] { return marks.size() == 3; });
    EXPECT_EQ(marks.back(), false) << "1.5 s after the first copy";
    sleepers(1);
    // Reaches 2.5 s, when the second copy's own timer is due; it calls the mark again although the
    // mark is already cleared.
    clock.advance(1s);
    runMainUntil(*main, [&] { return marks.size() == 4; });
}

TEST_F(InterpreterCopyTest, AMarkWhoseOwnerIsGoneIsNotCleared) {
    auto gone = std::make_unique<QObject>();
    {
        InterpreterActions actions(state->settings(), state->models(), *service, *service, service->speech());
        actions.copyWithMark(gone.get(), [this](bool copied) { marks.push_back(copied); });
        sleepers(1);
        // The owner goes while the timer still sleeps, so the clock then passes the 1.5 s with
        // nobody to tell.
        gone.reset();
        clock.advance(2s);
    }
    // Runs whatever the timer may have queued, so that a late clear would show up in `marks`.
    main->drain();
    EXPECT_EQ(marks, std::vector<bool>{true});
}

}  // namespace
}  // namespace tolvex::test
