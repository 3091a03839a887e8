/*
 * Checks the model that tells a transcript which sentence to read along with and what moved since
 * it was last asked. A static function picks the read line out of plain values; the model takes
 * those values from the settings, the service, its speech and the view state. A look compares them
 * with the look before and becomes the new baseline itself, so the number and place of looks in a
 * test matter. Changes are also announced by a signal, which the last test listens to.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "InterpreterKit/InterpreterViewState.hpp"
#include "InterpreterKit/TranscriptFollow.hpp"
#include "Tolvex/InterpreterKit/TranscriptSamples.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

using Sentences = std::vector<InterpretedSentence>;
using Look = TranscriptFollow::Look;

using transcript::numberedSentences;
using transcript::sentence;

// Every value of a look, in words.
std::string described(const Look& look) {
    // The flags add words only when set, so comparing the whole text also proves that nothing else
    // was reported as moved.
    return "read " + (look.readLine ? std::to_string(*look.readLine) : std::string("none")) + ", " +
           std::to_string(look.sentences) + " sentences, auto-scroll " + (look.autoScroll ? "on" : "off") +
           (look.sentencesChanged ? "; sentences changed" : "") + (look.readLineMoved ? "; read line moved" : "") +
           (look.autoScrollTurnedOn ? "; auto-scroll turned on" : "");
}

// The state and a view service on a manual clock, with no widget: the model over them.
class TranscriptFollowTest : public ViewFixture {
protected:
    // The service is built from parts of the state, so it goes first and comes back last. The
    // clock is switched before the new state is made, and the new service gets the same manual
    // one.
    TranscriptFollowTest() {
        service.reset();
        state.reset();
        clock = &time;
        state = make();
        service =
            std::make_unique<ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                          state->shared(), state->links(), std::make_shared<StandInRecorder>(), time);
    }

    void set(const SettingsMap& changes) { ASSERT_TRUE(state->settings().save(changes)); }
    // The namespace is needed here: inside the class the plain name would find this method and not
    // the helper.
    void speak(std::optional<std::int64_t> id) { transcript::speak(*service, time, id); }

    // Stands before the view state, which is built from it; members are made in the order they are
    // declared.
    ManualClock time;
    InterpreterViewState view{time};
};

TEST(TranscriptReadLine, FollowsTheVoiceElseTheNewestFinishedLine) {
    using Lines = std::vector<Sentences>;
    // With nobody speaking the walk starts at the end: the line of 4 is still open and is passed
    // over, the line of 2 and 3 is finished, and the answer is its first id, 2. With 3 being
    // spoken the answer is 3 itself.
    const Lines lines{{sentence(1, "A.")}, {sentence(2, "B."), sentence(3, "c.")}, {sentence(4, "D.", "", false)}};
    struct Case {
        const char* name;
        Lines lines;
        bool following;
        std::optional<std::int64_t> speaking, spokenLast, expected;
    };
    // The sentence being spoken counts before the last one spoken, and both count only while
    // following. A spoken id found in no line goes straight to the newest finished line: 9 spoken
    // with 1 before it gives 2, not 1. An empty line stops the walk, so the finished line of 1
    // before it is not reached.
    const std::vector<Case> cases{
        {"the sentence being spoken, not its line's first", lines, true, 3, 1, 3},
        {"between sentences, the last one spoken", lines, true, std::nullopt, 1, 1},
        {"the spoken sentence has left the transcript", lines, true, 9, 1, 2},
        {"the last spoken one has left the transcript", lines, true, std::nullopt, 9, 2},
        {"not following", lines, false, 3, 1, 2},
        {"nothing spoken yet", lines, true, std::nullopt, std::nullopt, 2},
        {"no finished line", {{sentence(4, "D.", "", false)}}, false, std::nullopt, std::nullopt, std::nullopt},
        {"a line without sentences ends the walk",
         {{sentence(1, "A.")}, {}},
         false,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"no lines", {}, true, 1, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptFollow::readLine(c.lines, c.following, c.speaking, c.spokenLast), c.expected) << c.name;
}

// Five finished sentences when the model is made, then a change, then a look: the values and what moved.
TEST_F(TranscriptFollowTest, ALookSaysWhatMovedSinceTheLastOne) {
    struct Case {
        const char* name;
        SettingsMap settings;  // when the model is made
        std::function<void(TranscriptFollow&)> change;
        std::string expected;
    };
    // Following needs the voice, the word highlight and auto-scroll together. The cases below with
    // one of them off speak sentence 2 and still read 5.
    const SettingsMap voice{{"interpreterTtsEnabled", true}};
    const std::vector<Case> cases{
        {"what it was made with is no move", {}, [](TranscriptFollow&) {}, "read 5, 5 sentences, auto-scroll on"},
        {"a finished sentence comes",
         {},
         [&](TranscriptFollow&) { service->sentences.set(numberedSentences(6)); },
         "read 6, 6 sentences, auto-scroll on; sentences changed; read line moved"},
        {"an open sentence comes",
         {},
         [&](TranscriptFollow&) {
             // The sixth sentence is not done, so the count goes from 5 to 6 while the read line
             // stays at 5.
             Sentences sentences = numberedSentences(5);
             sentences.push_back(sentence(6, "And", "Und", false));
             service->sentences.set(sentences);
         },
         "read 5, 6 sentences, auto-scroll on; sentences changed"},
        {"the sentences reopen, as many as before",
         {},
         [&](TranscriptFollow&) { service->sentences.set(numberedSentences(5, false)); },
         "read none, 5 sentences, auto-scroll on; read line moved"},
        {"the voice reads a line", voice, [&](TranscriptFollow&) { speak(2); },
         "read 2, 5 sentences, auto-scroll on; read line moved"},
        {"the voice off: the newest finished line stays",
         {},
         [&](TranscriptFollow&) { speak(2); },
         "read 5, 5 sentences, auto-scroll on"},
        {"the highlight off: the newest finished line stays",
         {{"interpreterTtsEnabled", true}, {"interpreterHighlightWord", false}},
         [&](TranscriptFollow&) { speak(2); },
         "read 5, 5 sentences, auto-scroll on"},
        {"auto-scroll off: the newest finished line stays",
         {{"interpreterTtsEnabled", true}, {"interpreterAutoScroll", false}},
         [&](TranscriptFollow&) { speak(2); },
         "read 5, 5 sentences, auto-scroll off"},
        {"between two spoken sentences the read line holds", voice,
         [&](TranscriptFollow& follow) {
             speak(2);
             follow.look();
             // The busy queue tells a pause from the end of the reading: with it set the read line
             // holds at 2, while the next case, silent with no queue, goes back to 5.
             service->speech().setBusy(true);
             speak(std::nullopt);
         },
         "read 2, 5 sentences, auto-scroll on"},
        {"the voice done, the newest finished line again", voice,
         [&](TranscriptFollow& follow) {
             // The look after this takes the step from 5 to 2 into the baseline. Without it the
             // last look would compare 5 with the 5 found at the start and report no move.
             speak(2);
             follow.look();
             speak(std::nullopt);
         },
         "read 5, 5 sentences, auto-scroll on; read line moved"},
        {"auto-scroll turned on",
         {{"interpreterAutoScroll", false}},
         [&](TranscriptFollow&) {
             set({{"interpreterAutoScroll", true}});
         },
         "read 5, 5 sentences, auto-scroll on; auto-scroll turned on"},
        {"auto-scroll turned off",
         {},
         [&](TranscriptFollow&) {
             set({{"interpreterAutoScroll", false}});
         },
         "read 5, 5 sentences, auto-scroll off"},
        {"a look after a look sees no move",
         {},
         [&](TranscriptFollow& follow) {
             // The look in between uses up both moves, so the one compared afterwards carries no
             // flags.
             service->sentences.set(numberedSentences(7));
             follow.look();
         },
         "read 7, 7 sentences, auto-scroll on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved settings outlast a case, so the three that matter are written out again before a
        // case puts its own over them.
        SettingsMap settings{
            {"interpreterTtsEnabled", false}, {"interpreterHighlightWord", true}, {"interpreterAutoScroll", true}};
        for (const auto& [key, value] : c.settings) settings[key] = value;
        set(settings);
        // The voice, its queue and the sentences go back to the start before the model is made,
        // since what it finds then is what its first look compares with.
        speak(std::nullopt);
        service->speech().setBusy(false);
        service->sentences.set(numberedSentences(5));
        // The last spoken id is kept in the view state, so a shared one would carry it from one
        // case into the next.
        InterpreterViewState fresh{time};
        TranscriptFollow follow(state->settings(), *service, service->speech(), fresh);
        c.change(follow);
        EXPECT_EQ(described(follow.look()), c.expected);
    }
}

// Every change a transcript shows is told, with the sentence the voice speaks already kept as the last one spoken.
TEST_F(TranscriptFollowTest, EveryChangeIsToldWithTheSpokenSentenceKept) {
    service->sentences.set(numberedSentences(5));
    TranscriptFollow follow(state->settings(), *service, service->speech(), view);
    int told = 0;
    // Filled while the signal is being delivered, so it shows what a listener would read at that
    // moment and not what is stored later.
    std::optional<std::int64_t> keptWhenTold;
    QObject::connect(&follow, &TranscriptFollow::changed, [&] {
        ++told;
        keptWhenTold = view.spokenLastId;
    });
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // These run on one model and build on each other: sentence 3 is still being spoken when the
    // queue turns busy.
    const std::vector<Case> cases{
        {"the sentences", [&] { service->sentences.set(numberedSentences(6)); }},
        {"the draft", [&] { service->draft.set("and"); }},
        {"the resume offer",
         [&] {
             service->resumeOffer.set(InterpreterService::ResumeOffer{"s", "Talk", 2, "x"});
         }},
        {"the sentence spoken", [&] { speak(3); }},
        {"the voice's queue", [&] { service->speech().setBusy(true); }},
        {"a setting",
         [&] {
             set({{"interpreterFontSize", 20}});
         }},
    };
    for (const Case& c : cases) {
        told = 0;
        c.change();
        // At least once, as one change may be told several times over.
        EXPECT_GE(told, 1) << c.name;
    }
    // The kept id was 3 until now; the listener must already find 4 when it hears of the change.
    speak(4);
    EXPECT_EQ(keptWhenTold, 4);
    speak(std::nullopt);
    EXPECT_EQ(keptWhenTold, 4) << "the voice silent, the last one spoken stays";
}

}  // namespace
}  // namespace tolvex::test
