/*
 * Checks which assignments to the observable members of AppState make their signal fire, and how
 * status reports reach those members through the relay. The table-driven tests build a state,
 * count signals on one member, apply three assignments in order and compare the count. The relay
 * tests send reports, sometimes from another thread, and nothing of them is applied until the test
 * drains the main queue by hand. Relay tests therefore send first, drain next and look at the
 * state last.
 */
#include <QObject>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#include "State/AppState.hpp"
#include "State/StatusRelay.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex {
namespace {

using test::AppStateFixture;

// One observed member of a role: three assignments, the second equal to the first, the third different, and how
// many of the three its `changes` tell.
struct ChangeCase {
    const char* name;
    // Applied in this order to one state, so each assignment is judged against the value the one
    // before it left. They may go through `set`, `assign` or a role's own setter, whichever path
    // the case is about.
    std::function<void(AppState&)> first, same, other;
    // The starting value counts too: an assignment equal to it is not told. pairFailed goes false,
    // false, true from a state that already has false, so its count is 1, while skin goes indigo,
    // indigo, aurora and gives 2.
    int told;
    // Returns a reference into the state passed in, so the signal that is watched and the member
    // that is assigned must come from the same state.
    std::function<const ObservedSignal&(AppState&)> changes;
};

// GoogleTest finds this by argument-dependent lookup and prints the name when a case fails.
// Without it the parameter would be shown as raw bytes, so it has to stay in the namespace of the
// type.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangeRule : public AppStateFixture, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeRule, TellsOnlyRealChangesUnlessTheMemberSaysOtherwise) {
    const auto& c = GetParam();
    // The switch is set before make(), so the state is already built under it.
    switches({{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}});
    const auto state = make();
    int told = 0;
    // Connected only after the state is complete, so signals sent while it is being built do not
    // count. The lambda runs directly inside the assignment, and `told` is up to date as soon as
    // the three calls return.
    QObject::connect(&c.changes(*state), &ObservedSignal::changed, [&] { ++told; });
    c.first(*state);
    c.same(*state);
    c.other(*state);
    EXPECT_EQ(told, c.told);
}

// Objects for the back-references; never used through the pointers.
int objects[2];
// Gives a typed, non-null pointer whose address is its only use. Index 0 and index 1 yield
// different addresses, which lets a case assign the same object twice and then another one. The
// index must be 0 or 1, the bounds of the array.
template <class T>
T* object(int i) {
    return reinterpret_cast<T*>(&objects[i]);
}

// One constant for both the first and the second assignment, so the two values are equal in each
// field, and the third step can differ by clearing the optional.
const PairingClient::Code code{"ABC", "poll", "https://tolvex.app/pair#ABC", "2030-01-01T00:00:00Z"};
// Not a number compares unequal even to itself, which the last capacityStrain case relies on.
const double nan = std::nan("");

UpdateFeed feed(bool security) {
    UpdateFeed feed;
    feed.version = "2.0";
    feed.url = "u";
    // With false the field keeps its default instead of being assigned, so feed(false) and
    // feed(true) differ in this one field and the update case shows that the comparison covers it.
    if (security) feed.security = true;
    return feed;
}

// The back-references filled with `assign` expect 3, because a repeated pointer is told again.
// interpreterWindow uses `set` instead: null, null, object from a null start gives 1. The last
// argument turns each name into the test's suffix, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Members, ChangeRule,
    testing::Values(
        ChangeCase{"dictation_every_assignment",
                   [](AppState& s) { s.links().dictation.assign(object<DictationService>(0)); },
                   [](AppState& s) { s.links().dictation.assign(object<DictationService>(0)); },
                   [](AppState& s) { s.links().dictation.assign(nullptr); }, 3,
                   [](AppState& s) -> const ObservedSignal& { return s.links().dictation.changes(); }},
        ChangeCase{"interpreter_every_assignment", [](AppState& s) { s.links().interpreter.assign(nullptr); },
                   [](AppState& s) { s.links().interpreter.assign(nullptr); },
                   [](AppState& s) { s.links().interpreter.assign(object<InterpreterService>(1)); }, 3,
                   [](AppState& s) -> const ObservedSignal& { return s.links().interpreter.changes(); }},
        ChangeCase{"inlineAssist_every_assignment",
                   [](AppState& s) { s.links().inlineAssist.assign(object<InlineAssistService>(0)); },
                   [](AppState& s) { s.links().inlineAssist.assign(object<InlineAssistService>(0)); },
                   [](AppState& s) { s.links().inlineAssist.assign(object<InlineAssistService>(1)); }, 3,
                   [](AppState& s) -> const ObservedSignal& { return s.links().inlineAssist.changes(); }},
        ChangeCase{"interpreterWindow_by_object", [](AppState& s) { s.links().interpreterWindow.set(nullptr); },
                   [](AppState& s) { s.links().interpreterWindow.set(nullptr); },
                   [](AppState& s) { s.links().interpreterWindow.set(object<InterpreterWindowController>(0)); }, 1,
                   [](AppState& s) -> const ObservedSignal& { return s.links().interpreterWindow.changes(); }},
        ChangeCase{"historyVersion", [](AppState& s) { s.records().historyVersion.set(1); },
                   [](AppState& s) { s.records().historyVersion.set(1); },
                   [](AppState& s) { s.records().historyVersion.set(2); }, 2,
                   [](AppState& s) -> const ObservedSignal& { return s.records().historyVersion.changes(); }},
        ChangeCase{"sessionsVersion", [](AppState& s) { s.records().sessionsVersion.set(1); },
                   [](AppState& s) { s.records().sessionsVersion.set(1); },
                   [](AppState& s) { s.records().sessionsVersion.set(2); }, 2,
                   [](AppState& s) -> const ObservedSignal& { return s.records().sessionsVersion.changes(); }},
        ChangeCase{"settingsVersion_save_always_tells",
                   [](AppState& s) {
                       s.settings().save({{"theme", "dark"}});
                   },
                   [](AppState& s) {
                       // The same content is saved again and still told, since a save moves the
                       // version on. The third step then assigns the version it has just read,
                       // which is no change, so the total is 1 + 1 + 0 = 2.
                       s.settings().save({{"theme", "dark"}});
                   },
                   [](AppState& s) { s.settings().setVersion(s.settings().version()); }, 2,
                   [](AppState& s) -> const ObservedSignal& { return s.settings().version.changes(); }},
        ChangeCase{"dictated_same_text_new_id",
                   [](AppState& s) {
                       s.records().dictated.set({1, "привет"});
                   },
                   [](AppState& s) {
                       s.records().dictated.set({1, "привет"});
                   },
                   [](AppState& s) {
                       // The text is the same as before and only the number differs. That is
                       // enough to be told, so dictating the same words twice in a row still
                       // reaches observers as two events.
                       s.records().dictated.set({2, "привет"});
                   },
                   2, [](AppState& s) -> const ObservedSignal& { return s.records().dictated.changes(); }},
        ChangeCase{"skin", [](AppState& s) { s.ui().skin.set(Skin::indigo); },
                   [](AppState& s) { s.ui().skin.set(Skin::indigo); },
                   [](AppState& s) { s.ui().skin.set(Skin::aurora); }, 2,
                   [](AppState& s) -> const ObservedSignal& { return s.ui().skin.changes(); }},
        ChangeCase{"updateCheck", [](AppState& s) { s.updates().updateCheck.set(UpdatesState::Check::checking); },
                   [](AppState& s) { s.updates().updateCheck.set(UpdatesState::Check::checking); },
                   [](AppState& s) { s.updates().updateCheck.set(UpdatesState::Check::failed); }, 2,
                   [](AppState& s) -> const ObservedSignal& { return s.updates().updateCheck.changes(); }},
        ChangeCase{"pairFailed", [](AppState& s) { s.account().setPairFailed(false); },
                   [](AppState& s) { s.account().setPairFailed(false); },
                   [](AppState& s) { s.account().setPairFailed(true); }, 1,
                   [](AppState& s) -> const ObservedSignal& { return s.account().pairStatus.changes(); }},
        ChangeCase{"account",
                   [](AppState& s) {
                       s.account().setSignedIn(AccountStore::Account{"a@b.c", "s", std::nullopt});
                   },
                   [](AppState& s) {
                       s.account().setSignedIn(AccountStore::Account{"a@b.c", "s", std::nullopt});
                   },
                   [](AppState& s) {
                       // Only the optional third field differs from the two earlier accounts, so
                       // this step fails if the comparison leaves that field out.
                       s.account().setSignedIn(AccountStore::Account{"a@b.c", "s", "https://x"});
                   },
                   2, [](AppState& s) -> const ObservedSignal& { return s.account().signedIn.changes(); }},
        ChangeCase{"accountResult", [](AppState& s) { s.account().result.set(AccountResult::done("a@b.c")); },
                   [](AppState& s) { s.account().result.set(AccountResult::done("a@b.c")); },
                   [](AppState& s) { s.account().result.set(AccountResult::done("b@c.d")); }, 2,
                   [](AppState& s) -> const ObservedSignal& { return s.account().result.changes(); }},
        ChangeCase{"pairCode", [](AppState& s) { s.account().pairCode.set(code); },
                   [](AppState& s) { s.account().pairCode.set(code); },
                   [](AppState& s) { s.account().pairCode.set(std::nullopt); }, 2,
                   [](AppState& s) -> const ObservedSignal& { return s.account().pairCode.changes(); }},
        ChangeCase{"update", [](AppState& s) { s.updates().update.set(feed(false)); },
                   [](AppState& s) { s.updates().update.set(feed(false)); },
                   [](AppState& s) { s.updates().update.set(feed(true)); }, 2,
                   [](AppState& s) -> const ObservedSignal& { return s.updates().update.changes(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// One observed value of the models role, as ChangeCase.
struct ModelsChangeCase {
    const char* name;
    // A plain function pointer, so the lambdas given here must capture nothing and must return a
    // reference. The const parameter also shows that watching a value needs no write access to the
    // models role.
    const ObservedSignal& (*changes)(const ModelsState& models);
    std::function<void(ModelsState&)> first, same, other;
    int told;
};

void PrintTo(const ModelsChangeCase& c, std::ostream* os) { *os << c.name; }

class ModelsChangeRule : public AppStateFixture, public testing::WithParamInterface<ModelsChangeCase> {};

TEST_P(ModelsChangeRule, TellsOnlyRealChangesUnlessTheValueSaysOtherwise) {
    const auto& c = GetParam();
    switches({{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}});
    const auto state = make();
    auto& models = state->models();
    int told = 0;
    // Connected before the first assignment and after make(), as in ChangeRule, so `told` covers
    // the three steps and nothing else.
    QObject::connect(&c.changes(models), &ObservedSignal::changed, [&] { ++told; });
    c.first(models);
    c.same(models);
    c.other(models);
    EXPECT_EQ(told, c.told);
}

// Most third steps alter a single field of a status and leave the rest equal, so each of them
// depends on that field being part of the comparison.
INSTANTIATE_TEST_SUITE_P(
    Members, ModelsChangeRule,
    testing::Values(
        ModelsChangeCase{"whisperStatus", [](const ModelsState& m) -> auto& { return m.whisperStatus.changes();
}  // namespace
, [](ModelsState& m) { m.whisperStatus.set({.installed = true, .total = 5}); },
    [](ModelsState& m) { m.whisperStatus.set({.installed = true, .total = 5}); },
    [](ModelsState& m) { m.whisperStatus.set({.installed = true, .total = 5, .error = "é"}); }, 2
}  // namespace tolvex
, ModelsChangeCase{"supertonicStatus", [](const ModelsState& m) -> auto& {return m.supertonicStatus.changes();
}
, [](ModelsState& m) { m.supertonicStatus.set({.downloading = true}); },
    [](ModelsState& m) { m.supertonicStatus.set({.downloading = true}); },
    [](ModelsState& m) { m.supertonicStatus.set({.downloading = true, .received = 1}); }, 2
}
, ModelsChangeCase{"localStatus_whole_map", [](const ModelsState& m) -> auto& {return m.localStatus.changes();
}
,
    [](ModelsState& m) {
        m.localStatus.set({{"m", {.modelId = "m"}}});
    },
    [](ModelsState& m) {
        m.localStatus.set({{"m", {.modelId = "m"}}});
    },
    [](ModelsState& m) {
        // The key stays "m" and one flag inside its entry changes. The map is compared by content,
        // entries included, so this is told, while the equal map before it was not.
        m.localStatus.set({{"m", {.modelId = "m", .running = true}}});
    },
    2
}
, ModelsChangeCase{"capacityStrain", [](const ModelsState& m) -> auto& {return m.capacityStrain.changes();
}
,
    [](ModelsState& m) {
        m.capacityStrain.set(CapacityStrain{CapacityStrain::Task::voice, 0.9});
    },
    [](ModelsState& m) {
        m.capacityStrain.set(CapacityStrain{CapacityStrain::Task::voice, 0.9});
    },
    [](ModelsState& m) {
        // The number stays 0.9 in all three steps and only the task changes, so the count of 2
        // depends on the task being compared.
        m.capacityStrain.set(CapacityStrain{CapacityStrain::Task::recognition, 0.9});
    },
    2
}
, ModelsChangeCase{"capacityStrain_not_a_number_never_equals_itself",
                   [](const ModelsState& m) -> auto& {return m.capacityStrain.changes();
}
,
    [](ModelsState& m) {
        m.capacityStrain.set(CapacityStrain{CapacityStrain::Task::voice, nan});
    },
    [](ModelsState& m) {
        // Written like the step before, yet the two values are unequal because of the not-a-number
        // inside. It is told again, and clearing the optional afterwards brings the count to 3.
        m.capacityStrain.set(CapacityStrain{CapacityStrain::Task::voice, nan});
    },
    [](ModelsState& m) { m.capacityStrain.set(std::nullopt); }, 3
}),
    [](const auto& info) {
    return std::string(info.param.name); });

// Every assignment to the settings counter runs the model-choice check, told or not.
TEST_F(AppStateFixture, EveryCounterAssignmentChecksTheModelChoice) {
    switches({{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}});
    const auto state = make();
    state->settings().setVersion(0);  // not told: the same value
    EXPECT_EQ(state->models().cleared, 1);
    // The check is seen in the settings as well: a model choice is present after the assignment.
    EXPECT_TRUE(state->settings().assistModelChoice());
}

// --- The relay ---

class Relay : public AppStateFixture {
protected:
    // Builds the state from a changed copy of the shared data. The catalog has to be replaced
    // before make(), which takes the environment over.
    void SetUp() override {
        switches({{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}});
        // Two local models, the second the default; the shipped texts and defaults.
        auto environment = this->environment();
        // `auto` makes a copy, so the edit below leaves the data held by the environment alone
        // until sharedOf() puts a new object in its place.
        auto root = environment.shared->root();
        root["localLlm"] = {{"LOCAL_LLM_MODELS",
                             {{{"id", "small"}, {"files", {{{"name", "small.gguf"}, {"bytes", 10}}}}},
                              {{"id", "large"}, {"files", {{{"name", "large.gguf"}, {"bytes", 20}}}}}}},
                            {"DEFAULT_LOCAL_LLM", "large"}};
        environment.shared = sharedOf(root);
        state = make(std::move(environment));
        // Asking the catalog without an id gives its default model, here "large". The tests take
        // the id from the catalog so that they and the state agree on which model is chosen.
        chosen = state->models().localModels().catalog().model(std::nullopt).id;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty id.
        ASSERT_FALSE(chosen.empty());
    }

    // Fields not named here keep their defaults. A test that needs a download in progress writes
    // the status out itself.
    LocalLlmStatus status(const std::string& id, bool installed, bool outdated = false) {
        return {.modelId = id, .installed = installed, .outdated = outdated};
    }

    // Owned through a pointer so that a test can destroy the state while it still holds the relay.
    std::unique_ptr<test::CountingState> state;
    std::string chosen;
};

TEST_F(Relay, ReportsFromWorkerThreadsLandInOrderWhenTheMainQueueRuns) {
    std::vector<std::int64_t> seen;
    // Reads the value inside the signal, so each entry is what was stored at that moment. The 20
    // numbers all differ, so no report is swallowed as a repeat.
    QObject::connect(&state->models().whisperStatus.changes(), &ObservedSignal::changed,
                     [&] { seen.push_back(state->models().whisperStatus().received); });
    std::thread([relay = state->models().statusRelay()] {
        for (int i = 1; i <= 20; ++i) relay->sendWhisper({.downloading = true, .received = i});
    }).join();
    // The thread has been joined, so all 20 reports are already sent. The list is still empty
    // because sending only queues them, and the members change on the thread that drains.
    EXPECT_TRUE(seen.empty());
    main->drain();
    // Must be fatal: the loop below indexes 20 entries and would read past the end of a shorter
    // list.
    ASSERT_EQ(seen.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(seen[i], i + 1);
}

TEST_F(Relay, IdenticalRecognitionReportsAreToldOnceAndLocalOnesEachTime) {
    int whisper = 0, voice = 0, local = 0;
    const auto& models = state->models();
    QObject::connect(&models.whisperStatus.changes(), &ObservedSignal::changed, [&] { ++whisper; });
    QObject::connect(&models.supertonicStatus.changes(), &ObservedSignal::changed, [&] { ++voice; });
    QObject::connect(&models.localStatus.changes(), &ObservedSignal::changed, [&] { ++local; });
    const auto& relay = *state->models().statusRelay();
    relay.sendWhisper({.installed = true});
    relay.sendWhisper({.installed = true});
    relay.sendSupertonic({.installed = true});
    relay.sendSupertonic({.installed = true});
    relay.send(status(chosen, false));
    relay.send(status(chosen, false));
    main->drain();
    EXPECT_EQ(whisper, 1);
    EXPECT_EQ(voice, 1);
    // A plain `set` with an equal map is not told, as the localStatus_whole_map case shows. Two
    // notifications for two equal reports therefore mean that the relay announces local reports
    // even when nothing in them is new.
    EXPECT_EQ(local, 2);
    EXPECT_TRUE(state->models().whisperStatus().installed);
    EXPECT_TRUE(state->models().supertonicStatus().installed);
}

TEST_F(Relay, OnlyTheChosenModelJustInstalledClearsTheAssistError) {
    // Pins the default of the catalog built in SetUp. If "small" were the chosen model, the first
    // half of this test would check the wrong thing.
    ASSERT_EQ(chosen, "large");
    const std::string other = "small";
    // Later checks are relative to this count, so clearing done while the state was built does not
    // matter.
    const int before = state->models().cleared;
    const auto& relay = *state->models().statusRelay();

    relay.send({.modelId = other, .downloading = true});
    relay.send(status(other, true));
    main->drain();
    EXPECT_EQ(state->models().cleared, before);

    // Puts an entry that is not installed in the map, so the next report is a step from not
    // installed to installed. That step is what raises the count by one.
    relay.send({.modelId = chosen, .downloading = true});
    relay.send(status(chosen, true));
    relay.send(status(chosen, true));  // already installed: nothing new
    main->drain();
    EXPECT_EQ(state->models().cleared, before + 1);

    // Installed without an earlier entry.
    state->models().localStatus.set({});
    // With the map emptied there is no earlier entry to step from. The model counts as found
    // installed, not as just installed, so the count stays, but the entry itself is stored.
    relay.send(status(chosen, true));
    main->drain();
    EXPECT_EQ(state->models().cleared, before + 1);
    EXPECT_TRUE(state->models().localStatus().at(chosen).installed);
}

TEST_F(Relay, AModelReplacedByItsNewerFilesForgetsItsSpeedRecords) {
    DeviceSpeed speed;
    // The engine is not set, while the lookups below ask for translation, so they find this record
    // through the default of that field.
    speed.model = chosen;
    speed.figure = 1.2;
    speed.runs = 5;
    state->models().deviceSpeeds().record(speed);
    const auto& relay = *state->models().statusRelay();
    relay.send(status(chosen, true, false));
    main->drain();
    EXPECT_TRUE(state->models().deviceSpeeds().measured(ModelEngine::translation, chosen));  // was not outdated

    relay.send(status(chosen, true, true));
    // Here the entry goes from outdated to current while installed, which is how replaced files
    // show up. The figures were measured with the old files, so they are dropped. The report with
    // outdated true alone does not have to drop them.
    relay.send(status(chosen, true, false));
    main->drain();
    EXPECT_FALSE(state->models().deviceSpeeds().measured(ModelEngine::translation, chosen));
}

TEST_F(Relay, ReportsAfterTheStateIsGoneDoNothing) {
    // Taken before the state goes and held by this test, so the relay can still be called
    // afterwards.
    const auto relay = state->models().statusRelay();
    relay->send(status(chosen, true));
    relay->sendWhisper({.installed = true});
    // Destroyed before anything is drained, so the two reports sent earlier are still waiting in
    // the queue and the third is added once the state is gone. Each of the three has to notice
    // this when it runs.
    state.reset();
    relay->sendSupertonic({.installed = true});
    EXPECT_EQ(main->drain(), 5u);  // the two idle-minute jobs and three reports, none touching the state
}

}  // namespace
}  // namespace tolvex
