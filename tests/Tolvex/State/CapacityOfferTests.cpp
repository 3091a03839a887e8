/*
 * Checks the path of a capacity strain from the measurement of slow local work to an offer to move
 * that work to the cloud. LocalCapacity takes measurements on a worker thread and prints a line
 * there, and the watching models store the strain once the main queue is drained. CapacityOffer
 * then combines that strain, the settings and the clock: an offer needs a strain, a non-empty
 * patch of settings, offers switched on and no running snooze. Accepting saves the patch and
 * forgets the strain, while snoozing or refusing writes settings and keeps it.
 * LocalCapacity::shared() and CloudAccess are shared by the whole process, so the fixture resets
 * them around each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/ManualClock.hpp"
#include "State/AppState.hpp"
#include "State/CapacityOffer.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Task = CapacityStrain::Task;
using json = nlohmann::json;

// A state over config.json in a temporary folder and the shipped defaults (the launch makes the interpreter's three
// choices agree: with the defaults, all in the cloud but the voice), on a manual clock that starts at
// 2025-01-01T00:00:00Z; the shared capacity record starts empty and is watched by nobody.
class CapacityOfferTest : public AppStateFixture {
protected:
    // The clock is set before a test builds its state, so that the state's own clock is the manual
    // one. The handler is removed before the record is reset, so nothing left from earlier can
    // hear of the reset.
    CapacityOfferTest() {
        clock = &manual;
        LocalCapacity::shared().setOnStrain({});
        LocalCapacity::shared().reset();
    }
    // watchCapacity leaves a handler on the shared record, which outlives the test's state. It is
    // removed here together with the measurements and the session, because the next test in the
    // process would otherwise inherit them.
    ~CapacityOfferTest() override {
        LocalCapacity::shared().setOnStrain({});
        LocalCapacity::shared().reset();
        CloudAccess::set("", std::nullopt);
    }

    std::unique_ptr<CountingState> stateWith(const json& config) {
        writeConfig(config);
        return make();
    }
    // The settings saved after the start, so that the launch's migrations (which rewrite a foreign preset and make
    // the interpreter's three choices agree) leave them as they are.
    std::unique_ptr<CountingState> stateSaving(const json& settings) {
        // The start sees an empty config, and the wanted settings arrive through an ordinary save.
        // An empty object skips the save, so such a case runs on the plain defaults.
        writeConfig(json::object());
        auto state = make();
        if (!settings.empty()) state->settings().save(settings.get<SettingsMap>());
        return state;
    }
    // Five recognitions at `ratio` seconds per second of audio, reported on a worker.
    static void slowRecognitions(LocalCapacity& capacity, double ratio) {
        // The first argument is the time taken and the second the length of the audio: a ratio of
        // 0.8125 gives 8.125 s for 10 s. The join means that all five reports are made, and their
        // line printed, before this returns. What they queue for the main thread still waits for
        // main->drain().
        std::thread([&] {
            for (int run = 0; run < 5; ++run) capacity.recordRecognition(10 * ratio, 10);
        }).join();
    }

    ManualClock manual;
};

// One row of the patch table. An empty `patch` means that the task has nothing left to move, and
// then no offer may appear either. `cloudKey` decides whether a session exists while the patch is
// computed.
struct PatchCase {
    std::string name;
    json config;
    Task task;
    json patch;
    bool cloudKey = false;
};

TEST_F(CapacityOfferTest, TheCloudPatchMovesOnlyWhatStillRunsHere) {
    const std::string tolvex = "cloud:tolvex";
    // The rows differ in which settings a task draws in. Moving the interpreter takes its
    // recognition along unless that is already in the cloud, and moving its voice takes both
    // along. A provider on "default" or on a user's own cloud preset stays as it is. For memory a
    // local assistant moves alone, and dictation's recognition moves when the assistant is not
    // local. The apiProvider and activeCloudPreset are written as a pair, even where the preset
    // already has the right value.
    const std::vector<PatchCase> cases{
        {"interpreter in the cloud and resolved there",
         {{"interpreterProvider", "cloud"}},
         Task::interpreter,
         json::object(),
         true},
        {"interpreter set to the cloud without a key: it waits for the sign-in, nothing runs here",
         {{"interpreterProvider", "cloud"}, {"interpreterAsrProvider", "cloud"}},
         Task::interpreter,
         json::object()},
        {"interpreter local, extra quality off",
         {{"interpreterProvider", "local"}, {"interpreterAsrProvider", "local"}},
         Task::interpreter,
         {{"interpreterProvider", tolvex}, {"interpreterAsrProvider", "cloud"}}},
        {"interpreter local, its recognition already in the cloud",
         {{"interpreterProvider", "local"}, {"interpreterAsrProvider", "cloud"}},
         Task::interpreter,
         {{"interpreterProvider", tolvex}}},
        {"voice while the interpreter is silent", {{"interpreterTtsEnabled", false}}, Task::voice, json::object()},
        {"voice with speaking as the text true", {{"interpreterTtsEnabled", "true"}}, Task::voice, json::object()},
        {"voice already the cloud's",
         {{"interpreterTtsEnabled", true}, {"interpreterProvider", tolvex}, {"interpreterTtsProvider", "cloud"}},
         Task::voice,
         json::object()},
        {"voice here while speaking",
         {{"interpreterTtsEnabled", true}, {"interpreterProvider", "local"}, {"interpreterAsrProvider", "local"}},
         Task::voice,
         {{"interpreterProvider", tolvex}, {"interpreterAsrProvider", "cloud"}, {"interpreterTtsProvider", "cloud"}}},
        {"translation with another cloud preset: only local providers move",
         {{"apiProvider", "cloud"},
          {"activeCloudPreset", "mine"},
          {"assistProvider", "local"},
          {"dictationProvider", "local"},
          {"interpreterProvider", "local"},
          {"interpreterAsrProvider", "local"}},
         Task::translation,
         {{"assistProvider", tolvex},
          {"dictationProvider", tolvex},
          {"interpreterProvider", tolvex},
          {"interpreterAsrProvider", "cloud"}}},
        {"translation through another provider",
         {{"apiProvider", "ollama"}, {"activeCloudPreset", "tolvex"}},
         Task::translation,
         {{"apiProvider", "cloud"}, {"activeCloudPreset", "tolvex"}}},
        {"translation with dictation clean-up on the default",
         {{"dictationProvider", "default"}},
         Task::translation,
         json::object()},
        {"translation with a user's preset for the assistant",
         {{"assistProvider", "cloud:mine"}},
         Task::translation,
         json::object()},
        {"memory: the model step adds nothing, recognition decides",
         json::object(),
         Task::memory,
         {{"dictationAsrProvider", "cloud"}}},
        {"memory with everything in the cloud", {{"dictationAsrProvider", "cloud"}}, Task::memory, json::object()},
        {"memory with a local assistant: the model step alone",
         {{"assistProvider", "local"}},
         Task::memory,
         {{"assistProvider", tolvex}}},
        {"recognition of a local interpreter and dictation",
         {{"interpreterProvider", "local"}, {"interpreterAsrProvider", "local"}},
         Task::recognition,
         {{"interpreterProvider", tolvex}, {"interpreterAsrProvider", "cloud"}, {"dictationAsrProvider", "cloud"}}},
        {"recognition already in the cloud", {{"dictationAsrProvider", "cloud"}}, Task::recognition, json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = stateSaving(c.config);
        // Set anew for each row, since the value is global and the key of the first row would
        // otherwise stay in force for the rows after it.
        CloudAccess::set("http://127.0.0.1:9", c.cloudKey ? std::optional<std::string>("session") : std::nullopt);
        // Turned into JSON, the patch is compared as a whole: a surplus key fails the row just as
        // a missing one does, and the order of keys does not matter.
        EXPECT_EQ(json(CapacityOffer::cloudPatch(state->settings(), state->models(), c.task)), c.patch);
        // The strain is put straight into the models, without LocalCapacity or the queue. Offers
        // are on and not snoozed in these rows, so the patch alone decides whether there is an
        // offer.
        state->models().capacityStrain.set(CapacityStrain{c.task, 2});
        EXPECT_EQ(CapacityOffer::offer(state->settings(), state->models(), state->records().clock()).has_value(),
                  !c.patch.empty());
    }
}

struct DueCase {
    std::string name;
    json config;
    bool offered;
};

TEST_F(CapacityOfferTest, AnOfferIsDueOnlyWhileOffersAreOnAndNotSnoozed) {
    // Only a real boolean true, or the default, keeps offers on; text and numbers count as off.
    // The snooze ends at its own instant, so "until now" already allows the offer. Offsets are
    // applied before comparing: 01:30+01:00 is 00:30Z, half an hour ahead, while 00:30+01:00 is
    // 23:30Z of the day before. A value that cannot be read as a date is treated as no snooze.
    const std::vector<DueCase> cases{
        {"the shipped default", json::object(), true},
        {"offers off", {{"capacityOffers", false}}, false},
        {"offers as the text true", {{"capacityOffers", "true"}}, false},
        {"offers as the number 1", {{"capacityOffers", 1}}, false},
        {"snoozed until a second ago", {{"capacityOfferSnoozedUntil", "2024-12-31T23:59:59Z"}}, true},
        {"snoozed for another second", {{"capacityOfferSnoozedUntil", "2025-01-01T00:00:01Z"}}, false},
        {"snoozed until now", {{"capacityOfferSnoozedUntil", "2025-01-01T00:00:00Z"}}, true},
        {"snoozed with a fraction", {{"capacityOfferSnoozedUntil", "2025-01-01T00:00:00.500Z"}}, false},
        {"snoozed with an offset", {{"capacityOfferSnoozedUntil", "2025-01-01T01:30:00+01:00"}}, false},
        {"snoozed until an offset's past", {{"capacityOfferSnoozedUntil", "2025-01-01T00:30:00+01:00"}}, true},
        {"a snooze that is no date", {{"capacityOfferSnoozedUntil", "next week"}}, true},
        {"a snooze that is a number", {{"capacityOfferSnoozedUntil", 1893456000}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = stateWith(c.config);
        EXPECT_FALSE(CapacityOffer::offer(state->settings(), state->models(), state->records().clock()))
            << "no strain, no offer";
        // Recognition suits this table because dictation's recognition still runs locally under
        // the defaults. The patch is therefore never empty, and the settings of the row decide the
        // result.
        const CapacityStrain strain{Task::recognition, 0.9};
        state->models().capacityStrain.set(strain);
        EXPECT_EQ(CapacityOffer::offer(state->settings(), state->models(), state->records().clock()),
                  c.offered ? std::optional(strain) : std::nullopt);
    }
}

TEST_F(CapacityOfferTest, LaterComesBackAfterAWeekAndNeverUntilOffersAreOnAgain) {
    const auto state = stateWith(json::object());
    const CapacityStrain strain{Task::recognition, 0.7};
    state->models().capacityStrain.set(strain);

    // The end is counted from the state's clock: midnight on 1 January plus seven days gives
    // midnight on 8 January.
    CapacityOffer::snooze(state->settings(), state->records().clock());
    EXPECT_EQ(config()["capacityOfferSnoozedUntil"], "2025-01-08T00:00:00Z");
    EXPECT_FALSE(CapacityOffer::offer(state->settings(), state->models(), state->records().clock()));
    // The clock stops one second short of the end, and the next step lands exactly on it, which
    // pins the boundary from both sides.
    manual.advance(7 * 24h - 1s);
    EXPECT_FALSE(CapacityOffer::offer(state->settings(), state->models(), state->records().clock()));
    manual.advance(1s);
    EXPECT_EQ(CapacityOffer::offer(state->settings(), state->models(), state->records().clock()), strain);

    // By now the snooze has run out, so the missing offer below can come only from the switch. As
    // the strain is kept, turning offers on again brings the same offer back without a new
    // measurement.
    CapacityOffer::never(state->settings());
    EXPECT_EQ(config()["capacityOffers"], false);
    EXPECT_FALSE(CapacityOffer::offer(state->settings(), state->models(), state->records().clock()));
    EXPECT_EQ(state->models().capacityStrain(), strain) << "the answer keeps the strain";
    state->settings().save({{"capacityOffers", true}});
    EXPECT_EQ(CapacityOffer::offer(state->settings(), state->models(), state->records().clock()), strain);
}

TEST_F(CapacityOfferTest, TheSnoozeIsWrittenInWholeSecondsOfUtc) {
    // With the clock at 00:00:01.5 the end falls on 00:00:01.5 a week later. The fraction is cut
    // off, not rounded up to :02.
    manual.advance(1500ms);
    const auto state = stateWith(json::object());
    CapacityOffer::snooze(state->settings(), state->records().clock());
    EXPECT_EQ(config()["capacityOfferSnoozedUntil"], "2025-01-08T00:00:01Z");
}

TEST_F(CapacityOfferTest, UseTheCloudSavesThePatchOnceAndTheTaskIsReportedAgain) {
    const auto state = stateSaving({{"interpreterProvider", "local"}, {"interpreterAsrProvider", "local"}});
    state->models().watchCapacity(LocalCapacity::shared());
    testing::internal::CaptureStdout();
    slowRecognitions(LocalCapacity::shared(), 0.8125);
    // The worker has only queued the strain so far; without this drain the models would still hold
    // none.
    main->drain();
    ASSERT_EQ(state->models().capacityStrain(), (CapacityStrain{Task::recognition, 0.8125}));

    // A session has to exist before accept, which otherwise turns to the sign-in and leaves the
    // settings alone.
    CloudAccess::set("http://127.0.0.1:9", "session");
    // The version grows by one with each save, so comparing it shows that the three changed
    // settings went out together and not one by one.
    const auto version = state->settings().version();
    CapacityOffer::accept(state->settings(), state->models(), state->workspace(), state->links(), state->account());
    EXPECT_EQ(state->settings().version(), version + 1) << "one save";
    const json saved = config();
    EXPECT_EQ(saved["interpreterProvider"], "cloud:tolvex");
    EXPECT_EQ(saved["interpreterAsrProvider"], "cloud");
    EXPECT_EQ(saved["dictationAsrProvider"], "cloud");
    EXPECT_FALSE(state->models().capacityStrain());
    EXPECT_TRUE(CapacityOffer::cloudPatch(state->settings(), state->models(), Task::recognition).empty());

    // The same task strains again: reported, printed and offered anew.
    slowRecognitions(LocalCapacity::shared(), 0.7);
    main->drain();
    // The second line appears because accept also makes the capacity record forget the task. Its
    // figure is 0.70, with no trace of the earlier 0.8125, which itself prints as 0.81.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[capacity] recognition strains: 0.81\n[capacity] recognition strains: 0.70\n");
    EXPECT_EQ(state->models().capacityStrain(), (CapacityStrain{Task::recognition, 0.7}));
}

TEST_F(CapacityOfferTest, SignedOutUseTheCloudStartsTheSignInAndMovesTheWorkOnlyOnceSignedIn) {
    const auto state = stateSaving({{"interpreterProvider", "local"}, {"interpreterAsrProvider", "local"}});
    std::vector<std::string> asked;
    state->account().operations.signInWithAccount = [&] { asked.push_back("signIn"); };
    state->links().mainWindowOpener = [&] { asked.push_back("mainWindow"); };
    state->models().watchCapacity(LocalCapacity::shared());
    testing::internal::CaptureStdout();
    slowRecognitions(LocalCapacity::shared(), 0.8125);
    main->drain();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(state->models().capacityStrain());

    const auto version = state->settings().version();
    CapacityOffer::accept(state->settings(), state->models(), state->workspace(), state->links(), state->account());
    EXPECT_EQ(state->settings().version(), version) << "nothing moves without an account";
    EXPECT_EQ(config()["interpreterProvider"], "local");
    EXPECT_EQ(asked, (std::vector<std::string>{"mainWindow", "signIn"}));
    EXPECT_EQ(state->workspace().settings(), SettingsSection::account);
    // Signed out, accept keeps the strain, so the user can take up the same offer after signing
    // in.
    EXPECT_TRUE(CapacityOffer::offer(state->settings(), state->models(), state->records().clock()))
        << "the offer waits for the sign-in";

    // Setting the session plays the part of a finished sign-in. The work moves on the second call
    // to accept, made here by the test.
    CloudAccess::set("http://127.0.0.1:9", "session");
    CapacityOffer::accept(state->settings(), state->models(), state->workspace(), state->links(), state->account());
    EXPECT_EQ(config()["interpreterProvider"], "cloud:tolvex");
    EXPECT_FALSE(state->models().capacityStrain());
}

TEST_F(CapacityOfferTest, UseTheCloudWithNothingToMoveStillForgetsTheStrain) {
    // Dictation's recognition is already in the cloud and the defaults have the interpreter's
    // there too, so the patch for a recognition strain is empty.
    const auto state = stateWith({{"dictationAsrProvider", "cloud"}});
    const auto version = state->settings().version();
    CapacityOffer::accept(state->settings(), state->models(), state->workspace(), state->links(),
                          state->account());  // no strain: nothing at all
    EXPECT_EQ(state->settings().version(), version);

    state->models().watchCapacity(LocalCapacity::shared());
    testing::internal::CaptureStdout();
    slowRecognitions(LocalCapacity::shared(), 0.9);
    main->drain();
    ASSERT_TRUE(state->models().capacityStrain());
    // The session keeps accept off the sign-in path, so what is seen below is the effect of the
    // empty patch: no save, but the strain is cleared.
    CloudAccess::set("http://127.0.0.1:9", "session");
    CapacityOffer::accept(state->settings(), state->models(), state->workspace(), state->links(), state->account());
    EXPECT_EQ(state->settings().version(), version) << "nothing saved";
    EXPECT_FALSE(state->models().capacityStrain());
    // No drain follows, because the line is printed on the worker. It shows that the task may be
    // reported again even though accept saved nothing.
    slowRecognitions(LocalCapacity::shared(), 0.9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[capacity] recognition strains: 0.90\n[capacity] recognition strains: 0.90\n");
}

TEST_F(CapacityOfferTest, AStrainIsPrintedOnItsWorkerAndStoredOnlyByTheMainQueue) {
    auto state = stateWith(json::object());
    // Emptying the queue first lets the later count of 1 stand for the strain alone.
    main->drain();  // what the start queued
    // A record of its own, so the test can go on reporting to it after the state has been
    // destroyed.
    LocalCapacity capacity(manual);
    state->models().watchCapacity(capacity);
    testing::internal::CaptureStdout();
    slowRecognitions(capacity, 0.8125);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[capacity] recognition strains: 0.81\n");
    EXPECT_FALSE(state->models().capacityStrain());
    // drain() returns the number of jobs it ran: five slow recognitions lead to a single job, just
    // as they print a single line.
    EXPECT_EQ(main->drain(), 1u);
    EXPECT_EQ(state->models().capacityStrain(), (CapacityStrain{Task::recognition, 0.8125}));

    // A report after the state is gone is printed and otherwise dropped.
    state.reset();
    testing::internal::CaptureStdout();
    std::thread([&] {
        // For memory the figure is the number of pressure events, so three of them print as 3.00.
        for (int event = 0; event < 3; ++event) capacity.recordMemoryPressure(false);
    }).join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[capacity] memory strains: 3.00\n");
    // The job is still queued and run, so it has to find out for itself that the state no longer
    // exists and then do nothing.
    EXPECT_EQ(main->drain(), 1u);
}

TEST_F(CapacityOfferTest, TheTextsFillTheFigureAsEachTaskShowsIt) {
    const auto state = stateWith({{"uiLanguage", "en"}});
    state->ui().reloadLocale();
    // Translation is shown in whole numbers with halves rounded up: 12.5 gives 13 and 0.5 gives 1,
    // where rounding halves to even would give 12 and 0. Recognition, interpreter and voice keep
    // one decimal, even for a whole 9. Memory has no figure to show.
    const struct {
        CapacityStrain strain;
        std::string figure;
    } cases[] = {
        {{Task::translation, 12.5}, "13"}, {{Task::translation, 12.49}, "12"},
        {{Task::translation, 0.5}, "1"},   {{Task::recognition, 0.75}, "0.8"},
        {{Task::interpreter, 9}, "9.0"},   {{Task::voice, 1.04}, "1.0"},
        {{Task::memory, 3}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.strain.task)) + " " + std::to_string(c.strain.figure));
        EXPECT_EQ(CapacityOffer::figureText(state->ui(), c.strain), c.figure);
        const std::string task(rawValue(c.strain.task));
        const auto texts = CapacityOffer::texts(state->ui(), c.strain);
        EXPECT_EQ(texts.title, state->ui().t()("cap.title." + task));
        // Both sides of the check above come from the same lookup, so it would also pass if the
        // lookup merely returned the key. This line rules that out.
        EXPECT_NE(texts.title, "cap.title." + task) << "an English text of its own";
        EXPECT_EQ(texts.figure, state->ui().t()("cap.body." + task, {{"figure", c.figure}}));
    }
    // The full sentence is spelled out once, so that a figure missing from the wording cannot go
    // unnoticed.
    EXPECT_EQ(CapacityOffer::texts(state->ui(), {Task::recognition, 0.75}).figure,
              "Each second of speech takes 0.8 s to recognise.");

    // Saving the language is followed by reloadLocale(), as at the start of the test, before the
    // figure is formatted again. The decimal sign then follows the language: 0.8 becomes 0,8.
    state->settings().save({{"uiLanguage", "ru"}});
    state->ui().reloadLocale();
    EXPECT_EQ(CapacityOffer::figureText(state->ui(), {Task::recognition, 0.75}), "0,8");
}

// The printed line takes no UI and so does not follow its language. It also differs from the shown
// figure in form: two decimals for each task, memory included, no thousands separator in 1234.57,
// and a closing line break that is part of the text.
TEST(CapacityOfferLine, ShowsTheFigureWithTwoDecimalsAndAPoint) {
    EXPECT_EQ(CapacityOffer::line({Task::recognition, 0.8123}), "[capacity] recognition strains: 0.81\n");
    EXPECT_EQ(CapacityOffer::line({Task::memory, 3}), "[capacity] memory strains: 3.00\n");
    EXPECT_EQ(CapacityOffer::line({Task::translation, 1234.567}), "[capacity] translation strains: 1234.57\n");
}

}  // namespace
}  // namespace tolvex::test
