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

// One observed member: three assignments, the second equal to the first, the third different, and how many of
// the three its signal tells.
struct ChangeCase {
    const char* name;
    void (AppState::*signal)();
    std::function<void(AppState&)> first, same, other;
    int told;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangeRule : public AppStateFixture, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeRule, TellsOnlyRealChangesUnlessTheMemberSaysOtherwise) {
    const auto& c = GetParam();
    switches({{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}});
    const auto state = make();
    int told = 0;
    QObject::connect(state.get(), c.signal, [&] { ++told; });
    c.first(*state);
    c.same(*state);
    c.other(*state);
    EXPECT_EQ(told, c.told);
}

// Objects for the back-references; never used through the pointers.
int objects[2];
template <class T>
T* object(int i) {
    return reinterpret_cast<T*>(&objects[i]);
}

const PairingClient::Code code{"ABC", "poll", "https://tolvex.app/pair#ABC", "2030-01-01T00:00:00Z"};
const double nan = std::nan("");

UpdateFeed feed(bool security) {
    UpdateFeed feed;
    feed.version = "2.0";
    feed.url = "u";
    if (security) feed.security = true;
    return feed;
}

INSTANTIATE_TEST_SUITE_P(
    Members, ChangeRule,
    testing::Values(
        ChangeCase{"whisperStatus", &AppState::whisperStatusChanged,
                   [](AppState& s) { s.setWhisperStatus({.installed = true, .total = 5}); },
                   [](AppState& s) { s.setWhisperStatus({.installed = true, .total = 5}); },
                   [](AppState& s) { s.setWhisperStatus({.installed = true, .total = 5, .error = "é"}); }, 2},
        ChangeCase{"supertonicStatus", &AppState::supertonicStatusChanged,
                   [](AppState& s) { s.setSupertonicStatus({.downloading = true}); },
                   [](AppState& s) { s.setSupertonicStatus({.downloading = true}); },
                   [](AppState& s) { s.setSupertonicStatus({.downloading = true, .received = 1}); }, 2},
        ChangeCase{"localStatus_whole_map", &AppState::localStatusChanged,
                   [](AppState& s) {
                       s.setLocalStatus({{"m", {.modelId = "m"}}});
                   },
                   [](AppState& s) {
                       s.setLocalStatus({{"m", {.modelId = "m"}}});
                   },
                   [](AppState& s) {
                       s.setLocalStatus({{"m", {.modelId = "m", .running = true}}});
                   },
                   2},
        ChangeCase{"dictation_every_assignment", &AppState::dictationChanged,
                   [](AppState& s) { s.setDictation(object<DictationService>(0)); },
                   [](AppState& s) { s.setDictation(object<DictationService>(0)); },
                   [](AppState& s) { s.setDictation(nullptr); }, 3},
        ChangeCase{"interpreter_every_assignment", &AppState::interpreterChanged,
                   [](AppState& s) { s.setInterpreter(nullptr); }, [](AppState& s) { s.setInterpreter(nullptr); },
                   [](AppState& s) { s.setInterpreter(object<InterpreterService>(1)); }, 3},
        ChangeCase{"inlineAssist_every_assignment", &AppState::inlineAssistChanged,
                   [](AppState& s) { s.setInlineAssist(object<InlineAssistService>(0)); },
                   [](AppState& s) { s.setInlineAssist(object<InlineAssistService>(0)); },
                   [](AppState& s) { s.setInlineAssist(object<InlineAssistService>(1)); }, 3},
        ChangeCase{"interpreterWindow_by_object", &AppState::interpreterWindowChanged,
                   [](AppState& s) { s.setInterpreterWindow(nullptr); },
                   [](AppState& s) { s.setInterpreterWindow(nullptr); },
                   [](AppState& s) { s.setInterpreterWindow(object<InterpreterWindowController>(0)); }, 1},
        ChangeCase{"historyVersion", &AppState::historyVersionChanged, [](AppState& s) { s.setHistoryVersion(1); },
                   [](AppState& s) { s.setHistoryVersion(1); }, [](AppState& s) { s.setHistoryVersion(2); }, 2},
        ChangeCase{"sessionsVersion", &AppState::sessionsVersionChanged, [](AppState& s) { s.setSessionsVersion(1); },
                   [](AppState& s) { s.setSessionsVersion(1); }, [](AppState& s) { s.setSessionsVersion(2); }, 2},
        ChangeCase{"settingsVersion_save_always_tells", &AppState::settingsVersionChanged,
                   [](AppState& s) {
                       s.save({{"theme", "dark"}});
                   },
                   [](AppState& s) {
                       s.save({{"theme", "dark"}});
                   },
                   [](AppState& s) { s.setSettingsVersion(s.settingsVersion()); }, 2},
        ChangeCase{"dictated_same_text_new_id", &AppState::dictatedChanged,
                   [](AppState& s) {
                       s.setDictated({1, "привет"});
                   },
                   [](AppState& s) {
                       s.setDictated({1, "привет"});
                   },
                   [](AppState& s) {
                       s.setDictated({2, "привет"});
                   },
                   2},
        ChangeCase{"updateCheck", &AppState::updateCheckChanged,
                   [](AppState& s) { s.setUpdateCheck(AppState::UpdateCheck::checking); },
                   [](AppState& s) { s.setUpdateCheck(AppState::UpdateCheck::checking); },
                   [](AppState& s) { s.setUpdateCheck(AppState::UpdateCheck::failed); }, 2},
        ChangeCase{"pairFailed", &AppState::pairFailedChanged, [](AppState& s) { s.setPairFailed(false); },
                   [](AppState& s) { s.setPairFailed(false); }, [](AppState& s) { s.setPairFailed(true); }, 1},
        ChangeCase{"account", &AppState::accountChanged,
                   [](AppState& s) {
                       s.setAccount(AccountStore::Account{"a@b.c", "s", std::nullopt});
                   },
                   [](AppState& s) {
                       s.setAccount(AccountStore::Account{"a@b.c", "s", std::nullopt});
                   },
                   [](AppState& s) {
                       s.setAccount(AccountStore::Account{"a@b.c", "s", "https://x"});
                   },
                   2},
        ChangeCase{"accountResult", &AppState::accountResultChanged,
                   [](AppState& s) { s.setAccountResult(AccountResult::done("a@b.c")); },
                   [](AppState& s) { s.setAccountResult(AccountResult::done("a@b.c")); },
                   [](AppState& s) { s.setAccountResult(AccountResult::done("b@c.d")); }, 2},
        ChangeCase{"capacityStrain", &AppState::capacityStrainChanged,
                   [](AppState& s) {
                       s.setCapacityStrain(CapacityStrain{CapacityStrain::Task::voice, 0.9});
                   },
                   [](AppState& s) {
                       s.setCapacityStrain(CapacityStrain{CapacityStrain::Task::voice, 0.9});
                   },
                   [](AppState& s) {
                       s.setCapacityStrain(CapacityStrain{CapacityStrain::Task::recognition, 0.9});
                   },
                   2},
        ChangeCase{"capacityStrain_not_a_number_never_equals_itself", &AppState::capacityStrainChanged,
                   [](AppState& s) {
                       s.setCapacityStrain(CapacityStrain{CapacityStrain::Task::voice, nan});
                   },
                   [](AppState& s) {
                       s.setCapacityStrain(CapacityStrain{CapacityStrain::Task::voice, nan});
                   },
                   [](AppState& s) { s.setCapacityStrain(std::nullopt); }, 3},
        ChangeCase{"pairCode", &AppState::pairCodeChanged, [](AppState& s) { s.setPairCode(code); },
                   [](AppState& s) { s.setPairCode(code); }, [](AppState& s) { s.setPairCode(std::nullopt); }, 2},
        ChangeCase{"update", &AppState::updateChanged, [](AppState& s) { s.setUpdate(feed(false)); },
                   [](AppState& s) { s.setUpdate(feed(false)); }, [](AppState& s) { s.setUpdate(feed(true)); }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Every assignment to the settings counter runs the model-choice check, told or not.
TEST_F(AppStateFixture, EveryCounterAssignmentChecksTheModelChoice) {
    switches({{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}});
    const auto state = make();
    state->setSettingsVersion(0);  // not told: the same value
    EXPECT_EQ(state->cleared, 1);
    EXPECT_TRUE(state->assistModelChoice());
}

// --- The relay ---

class Relay : public AppStateFixture {
protected:
    void SetUp() override {
        switches({{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}});
        // Two local models, the second the default; the shipped texts and defaults.
        auto environment = this->environment();
        auto root = environment.shared->root();
        root["localLlm"] = {{"LOCAL_LLM_MODELS",
                             {{{"id", "small"}, {"files", {{{"name", "small.gguf"}, {"bytes", 10}}}}},
                              {{"id", "large"}, {"files", {{{"name", "large.gguf"}, {"bytes", 20}}}}}}},
                            {"DEFAULT_LOCAL_LLM", "large"}};
        environment.shared = sharedOf(root);
        state = make(std::move(environment));
        chosen = state->localModels().catalog().model(std::nullopt).id;
        ASSERT_FALSE(chosen.empty());
    }

    LocalLlmStatus status(const std::string& id, bool installed, bool outdated = false) {
        return {.modelId = id, .installed = installed, .outdated = outdated};
    }

    std::unique_ptr<test::CountingState> state;
    std::string chosen;
};

TEST_F(Relay, ReportsFromWorkerThreadsLandInOrderWhenTheMainQueueRuns) {
    std::vector<std::int64_t> seen;
    QObject::connect(state.get(), &AppState::whisperStatusChanged,
                     [&] { seen.push_back(state->whisperStatus().received); });
    std::thread([relay = state->statusRelay()] {
        for (int i = 1; i <= 20; ++i) relay->sendWhisper({.downloading = true, .received = i});
    }).join();
    EXPECT_TRUE(seen.empty());
    main->drain();
    ASSERT_EQ(seen.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(seen[i], i + 1);
}

TEST_F(Relay, IdenticalRecognitionReportsAreToldOnceAndLocalOnesEachTime) {
    int whisper = 0, voice = 0, local = 0;
    QObject::connect(state.get(), &AppState::whisperStatusChanged, [&] { ++whisper; });
    QObject::connect(state.get(), &AppState::supertonicStatusChanged, [&] { ++voice; });
    QObject::connect(state.get(), &AppState::localStatusChanged, [&] { ++local; });
    const auto& relay = *state->statusRelay();
    relay.sendWhisper({.installed = true});
    relay.sendWhisper({.installed = true});
    relay.sendSupertonic({.installed = true});
    relay.sendSupertonic({.installed = true});
    relay.send(status(chosen, false));
    relay.send(status(chosen, false));
    main->drain();
    EXPECT_EQ(whisper, 1);
    EXPECT_EQ(voice, 1);
    EXPECT_EQ(local, 2);
    EXPECT_TRUE(state->whisperStatus().installed);
    EXPECT_TRUE(state->supertonicStatus().installed);
}

TEST_F(Relay, OnlyTheChosenModelJustInstalledClearsTheAssistError) {
    ASSERT_EQ(chosen, "large");
    const std::string other = "small";
    const int before = state->cleared;
    const auto& relay = *state->statusRelay();

    relay.send({.modelId = other, .downloading = true});
    relay.send(status(other, true));
    main->drain();
    EXPECT_EQ(state->cleared, before);

    relay.send({.modelId = chosen, .downloading = true});
    relay.send(status(chosen, true));
    relay.send(status(chosen, true));  // already installed: nothing new
    main->drain();
    EXPECT_EQ(state->cleared, before + 1);

    // Installed without an earlier entry.
    state->setLocalStatus({});
    relay.send(status(chosen, true));
    main->drain();
    EXPECT_EQ(state->cleared, before + 1);
    EXPECT_TRUE(state->localStatus().at(chosen).installed);
}

TEST_F(Relay, AModelReplacedByItsNewerFilesForgetsItsSpeedRecords) {
    DeviceSpeed speed;
    speed.model = chosen;
    speed.figure = 1.2;
    speed.runs = 5;
    state->deviceSpeeds().record(speed);
    const auto& relay = *state->statusRelay();
    relay.send(status(chosen, true, false));
    main->drain();
    EXPECT_TRUE(state->deviceSpeeds().measured(ModelEngine::translation, chosen));  // was not outdated

    relay.send(status(chosen, true, true));
    relay.send(status(chosen, true, false));
    main->drain();
    EXPECT_FALSE(state->deviceSpeeds().measured(ModelEngine::translation, chosen));
}

TEST_F(Relay, ReportsAfterTheStateIsGoneDoNothing) {
    const auto relay = state->statusRelay();
    relay->send(status(chosen, true));
    relay->sendWhisper({.installed = true});
    state.reset();
    relay->sendSupertonic({.installed = true});
    EXPECT_EQ(main->drain(), 5u);  // the two idle-minute jobs and three reports, none touching the state
}

}  // namespace
}  // namespace tolvex
