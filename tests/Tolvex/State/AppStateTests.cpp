/*
 * Builds app states over prepared folders, switches and shared data, and checks what their
 * settings, models, account, records and interface make of them. A table of cases covers the
 * construction itself: each case sets its switches, prepares the folder and environment, and then
 * checks the state that was built. Further tests follow changes through a live state, where work
 * handed to the manual main queue takes effect only when the test drains it. Skins, cloud access,
 * installed texts and book words are shared by the whole process, so tests that change them put
 * them back. Folder, switches and config file must be ready before the state is made, because it
 * reads them while being built.
 */
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "Books/BookParseError.hpp"
#include "Books/BookTexts.hpp"
#include "Cloud/CloudAccess.hpp"
#include "Concurrency/SharedTask.hpp"
#include "Kit/Popups/APopupList.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Localization/InstalledLocalizer.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "Settings/KeychainSecrets.hpp"
#include "Settings/MemorySecrets.hpp"
#include "State/AppState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex {
namespace {

using nlohmann::json;
using test::AppStateFixture;

// What one edge case of building the state needs, and what it checks.
struct BuildCase {
    // Also becomes part of the test's name, so it must be unique and keep to letters, digits and
    // underscores.
    const char* name;
    // Added on top of a list that unsets the switches, so a case names just those it needs.
    std::vector<test::ScopedDebugEnvironment::Variable> switches;
    // Prepares the folder and the environment before the state is built.
    std::function<void(AppStateFixture& fixture, AppEnvironment& environment)> prepare;
    // Must be given: unlike `prepare`, which may be empty, it is called without being tested
    // first.
    std::function<void(AppStateFixture& fixture, test::CountingState& state)> check;
};

// GoogleTest finds this by its name and prints the case with it; a type it knows no printer for is
// shown as raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class AppStateBuildCases : public AppStateFixture, public testing::WithParamInterface<BuildCase> {};

// Secret stores in memory, one per service, with the services asked for in order.
struct RecordingSecrets {
    // The order and the repeats are kept, so a test can check how often a store was asked for as
    // well as which.
    std::vector<std::optional<std::string>> asked;
    // Keyed by service, with the request that names none under "".
    std::map<std::string, std::shared_ptr<MemorySecrets>> stores;

    AppEnvironment::SecretsFactory factory() {
        // Holds a pointer to this object, which must stay where it is for as long as a state may
        // ask for stores.
        return [this](const std::optional<std::string>& service) -> std::shared_ptr<SecretStorage> {
            asked.push_back(service);
            // The same service gets the same store each time. A case can therefore save a session
            // in `prepare` and have the state find it.
            auto& store = stores[service.value_or("")];
            if (!store) store = std::make_shared<MemorySecrets>();
            return store;
        };
    }
};

// At file level because the functions of the cases capture nothing and need one object that both
// `prepare` and `check` can reach.
RecordingSecrets recordingSecrets;

TEST_P(AppStateBuildCases, BuildsAsTheEnvironmentSays) {
    const auto& c = GetParam();
    std::vector<test::ScopedDebugEnvironment::Variable> all{
        {"TOLVEX_SNAPSHOT", std::nullopt},    {"TOLVEX_SETTINGS", std::nullopt},
        {"TOLVEX_ACCOUNT", std::nullopt},     {"TOLVEX_SESSIONS_DIR", std::nullopt},
        {"TOLVEX_UI_LANGUAGE", std::nullopt}, {"TOLVEX_SERVICE_URL", std::nullopt}};
    // The case's own values come after the unset ones, so for a switch named in both the case's
    // value is in force.
    all.insert(all.end(), c.switches.begin(), c.switches.end());
    // Set directly in place of a call to `switches`; `make` leaves switches alone once they are
    // set.
    debug = std::make_unique<test::ScopedDebugEnvironment>(all);
    // Drops what earlier cases asked and stored. It is emptied in place, so the object keeps its
    // address, and this happens before `prepare`, which may already save into it.
    recordingSecrets = {};
    auto environment = this->environment();
    if (c.prepare) c.prepare(*this, environment);
    auto state = make(std::move(environment));
    c.check(*this, *state);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppStateBuildCases,
    testing::Values(BuildCase{
                        "keychain_false_gives_no_secret_store_whatever_the_factory",
                        {},
                        [](AppStateFixture&, AppEnvironment& environment) {
                            // A factory is given although the keychain is off, so the check can
                            // show that it is not called.
                            environment.secrets = recordingSecrets.factory();
                        },
                        [](AppStateFixture& fixture, test::CountingState& state) {
                            EXPECT_TRUE(recordingSecrets.asked.empty());
                            // The settings keep an API key in memory, never in the file.
                            ASSERT_TRUE(state.settings().save({{"cloudApiKey", "sk-секрет-🔑"}}));
                            EXPECT_EQ(state.settings().store().string("cloudApiKey"), "sk-секрет-🔑");
                            // Searches for the plain start of the key, which would be found
                            // whatever way the other characters were written.
                            EXPECT_EQ(fixture.config().dump().find("sk-"), std::string::npos);
                            // The account store keeps nothing across starts, and writes no session.
                            state.account().store().save({"ana@example.org", "session-secret", AppState::serviceURL()});
                            EXPECT_FALSE(state.account().store().account());
                            // Goes through the whole data folder and not just account.json, so a
                            // session written under any other name is found too.
                            for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture.support())) {
                                std::ifstream file(entry.path());
                                const std::string content((std::istreambuf_iterator<char>(file)), {});
                                EXPECT_EQ(content.find("session-secret"), std::string::npos) << entry.path();
                            }
                        }},
                    BuildCase{"keychain_true_asks_the_factory_for_each_service",
                              {},
                              [](AppStateFixture&, AppEnvironment& environment) {
                                  environment.keychain = true;
                                  environment.secrets = recordingSecrets.factory();
                              },
                              [](AppStateFixture&, test::CountingState&) {
                                  // Compares the full list, which fixes the order and that each
                                  // store is asked for once. The first request names no service.
                                  EXPECT_EQ(recordingSecrets.asked,
                                            (std::vector<std::optional<std::string>>{
                                                std::nullopt, std::string(KeychainSecrets::settingsService),
                                                std::string(KeychainSecrets::releaseService),
                                                std::string(KeychainSecrets::accountService)}));
                              }},
                    BuildCase{"snapshot_runs_no_migration_but_reads_the_statuses",
                              {{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}},
                              [](AppStateFixture& fixture, AppEnvironment&) {
                                  fixture.writeConfig({{"targetLanguage", "xx"}});
                              },
                              [](AppStateFixture& fixture, test::CountingState& state) {
                                  // The file still holds exactly what the case wrote, and the
                                  // version of 0 shows that building the state saved nothing.
                                  EXPECT_EQ(fixture.config(), json({{"targetLanguage", "xx"}}));
                                  EXPECT_EQ(state.settings().version(), 0);
                                  EXPECT_EQ(state.models().whisperStatus(), state.models().whisperModels().status());
                                  // One status for each model of the catalogue, so they were read
                                  // during the building although migrations are left out.
                                  EXPECT_EQ(state.models().localStatus().size(),
                                            state.models().localModels().catalog().models.size());
                              }},
                    BuildCase{"background_work_false_starts_no_removal_and_offers_no_window",
                              {},
                              [](AppStateFixture& fixture, AppEnvironment&) {
                                  std::filesystem::create_directories(fixture.dir / "models/mlx_env");
                              },
                              [](AppStateFixture& fixture, test::CountingState& state) {
                                  EXPECT_FALSE(state.models().diagnostics().offersWindow);
                                  EXPECT_TRUE(std::filesystem::exists(fixture.dir / "models/mlx_env"));
                              }},
                    BuildCase{"background_work_true_removes_the_retired_environment_from_the_models_folder",
                              {},
                              [](AppStateFixture& fixture, AppEnvironment& environment) {
                                  environment.backgroundWork = true;
                                  std::filesystem::create_directories(fixture.dir / "models/mlx_env");
                                  std::ofstream(fixture.dir / "models/mlx_env.digest") << "x";
                              },
                              [](AppStateFixture& fixture, test::CountingState& state) {
                                  EXPECT_TRUE(state.models().diagnostics().offersWindow);
                                  // The removal runs in the background: wait for its last step, the digest.
                                  const auto leftover = [&] {
                                      return std::filesystem::exists(fixture.dir / "models/mlx_env") ||
                                             std::filesystem::exists(fixture.dir / "models/mlx_env.digest");
                                  };
                                  // Ends as soon as both are gone, and after 500 waits of 10
                                  // milliseconds, 5 seconds, at the latest.
                                  for (int i = 0; i < 500 && leftover(); ++i)
                                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                  // Checked one by one after the wait, so a failure tells which of
                                  // the two was left.
                                  EXPECT_FALSE(std::filesystem::exists(fixture.dir / "models/mlx_env"));
                                  EXPECT_FALSE(std::filesystem::exists(fixture.dir / "models/mlx_env.digest"));
                              }},
                    BuildCase{"empty_account_switch_signs_out_for_the_run",
                              {{"TOLVEX_ACCOUNT", ""}},
                              [](AppStateFixture& fixture, AppEnvironment& environment) {
                                  environment.keychain = true;
                                  environment.secrets = recordingSecrets.factory();
                                  // Saved through the same factory the state will use, so the
                                  // session lies in the store the state gets for this service.
                                  AccountStore(recordingSecrets.factory()(std::string(KeychainSecrets::accountService)),
                                               fixture.support() / "account.json", AppState::serviceURL())
                                      .save({"ana@example.org", "session-1", AppState::serviceURL()});
                              },
                              [](AppStateFixture&, test::CountingState& state) {
                                  EXPECT_TRUE(state.account().store().account());  // still saved
                                  // A switch that is set but empty differs from one that is not
                                  // set: it hides the saved account for this run without removing
                                  // it.
                                  EXPECT_FALSE(state.account().signedIn());
                              }},
                    BuildCase{"account_switch_names_the_account",
                              {{"TOLVEX_ACCOUNT", "анна@example.org"}},
                              nullptr,
                              [](AppStateFixture&, test::CountingState& state) {
                                  ASSERT_TRUE(state.account().signedIn());
                                  EXPECT_EQ(state.account().signedIn()->email, "анна@example.org");
                                  // The switch gives an e-mail only, yet the account has a
                                  // session, without which the cloud would not count as ready.
                                  EXPECT_FALSE(state.account().signedIn()->session.empty());
                                  // With no service of its own the account goes by the service
                                  // address in force for the run.
                                  EXPECT_FALSE(state.account().signedIn()->service);
                              }},
                    BuildCase{"invalid_settings_switch_is_ignored",
                              {{"TOLVEX_SETTINGS", "{\"theme\": "}},
                              [](AppStateFixture& fixture, AppEnvironment&) {
                                  // The JSON in the switch breaks off after the colon. The stored
                                  // value then stands as if the switch were not set, and the state
                                  // is still built.
                                  fixture.writeConfig({{"theme", "light"}});
                              },
                              [](AppStateFixture&, test::CountingState& state) {
                                  EXPECT_EQ(state.settings().store().string("theme"), "light");
                              }},
                    BuildCase{"settings_switch_overrides_the_stored_value",
                              {{"TOLVEX_SETTINGS", "{\"theme\": \"dark\"}"}},
                              [](AppStateFixture& fixture, AppEnvironment&) {
                                  fixture.writeConfig({{"theme", "light"}});
                              },
                              [](AppStateFixture&, test::CountingState& state) {
                                  EXPECT_EQ(state.settings().store().string("theme"), "dark");
                              }},
                    BuildCase{"sessions_folder_of_the_environment_wins_over_the_switch",
                              {{"TOLVEX_SESSIONS_DIR", "/tmp/elsewhere"}},
                              nullptr,
                              [](AppStateFixture& fixture, test::CountingState& state) {
                                  // The fixture's environment names a sessions folder, and the
                                  // switch is not looked at while it does.
                                  EXPECT_EQ(state.records().sessions().dir(), fixture.dir / "sessions");
                              }},
                    BuildCase{"sessions_switch_names_the_folder_when_the_environment_does_not",
                              {{"TOLVEX_SESSIONS_DIR", "/tmp/сессии"}},
                              [](AppStateFixture&, AppEnvironment& environment) { environment.sessions.reset(); },
                              [](AppStateFixture&, test::CountingState& state) {
                                  EXPECT_EQ(state.records().sessions().dir(), std::filesystem::path("/tmp/сессии"));
                              }},
                    BuildCase{"first_save_clears_the_assist_error_later_ones_only_on_a_new_model_choice",
                              {{"TOLVEX_SNAPSHOT", "/tmp/snapshots"}},
                              nullptr,
                              [](AppStateFixture&, test::CountingState& state) {
                                  // Nothing to compare with exists before the first save, so that
                                  // save counts as a new choice even though it changes just the
                                  // theme.
                                  EXPECT_FALSE(state.settings().assistModelChoice());
                                  state.settings().save({{"theme", "dark"}});
                                  EXPECT_EQ(state.models().cleared, 1);
                                  EXPECT_EQ(state.settings().assistModelChoice(), "cloud|default||tolvex");
                                  state.settings().save({{"theme", "light"}});
                                  // The theme is no part of the choice, so the choice stays equal
                                  // and the error is left alone.
                                  EXPECT_EQ(state.models().cleared, 1);
                                  state.settings().save({{"assistProvider", "local"}});
                                  // The provider is the second part of the choice, which goes from
                                  // "default" to "local" and so clears the error again.
                                  EXPECT_EQ(state.models().cleared, 2);
                                  EXPECT_EQ(state.settings().assistModelChoice(), "cloud|local||tolvex");
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// The voice-model manager and both speech-server clients take the voice model and its cache from the one models
// folder that the environment names.
TEST_F(AppStateFixture, TheVoiceFoldersLieInTheEnvironmentsModelsFolder) {
    auto environment = this->environment();
    // The name has a space and letters outside ASCII, so a path that is cut or converted wrongly
    // on the way would show up here.
    environment.models = dir / "другие модели";
    const auto state = make(std::move(environment));
    const auto models = dir / "другие модели";
    EXPECT_EQ(state->models().supertonicModels().dir(), models / "supertonic-3");
    // Both clients must agree on the two folders; what sets them apart is `markOnly`, checked
    // below.
    for (const VoicegenServer* server : {&state->models().supertonic(), &state->models().voiceMarker()}) {
        EXPECT_EQ(server->modelDir(), models / "supertonic-3");
        EXPECT_EQ(server->cacheDir(), models / "supertonic-3-coreml-cache");
    }
    EXPECT_TRUE(state->models().voiceMarker().markOnly());
    EXPECT_FALSE(state->models().supertonic().markOnly());
    EXPECT_EQ(state->models().modelsDir(), models);
    EXPECT_EQ(state->models().whisperModels().dir(), models / "whisper");
    EXPECT_EQ(state->models().localModels().baseDir(), models / "llm");
}

// The interface texts are read from the shared data's one parsed tree: a second copy of the tables would hold
// another half megabyte for as long as the app runs.
TEST_F(AppStateFixture, TheInterfaceTextsAreTheSharedDatasOwnTables) {
    const auto state = make(environment());
    ASSERT_TRUE(state->shared().root().contains("i18n"));
    // Compares addresses and not contents: a copy with equal texts would fail here.
    EXPECT_EQ(&state->ui().t().texts(), &state->shared().root().at("i18n"));
    EXPECT_EQ(state->ui().t()("tray.quit"),
              state->shared().root().at("i18n").at("en").at("tray.quit").get<std::string>());
}

// Cloud requests take the signed-in account's session as their credential, at the model interface under the
// account's service; without an account, or with a session the keychain cannot give now, the cloud is not ready.
TEST_F(AppStateFixture, TheCloudAccessFollowsTheSignedInAccount) {
    // The service address ends in a slash, and the address expected below has a single one before
    // "model/v1".
    switches({{"TOLVEX_ACCOUNT", "анна@example.org"}, {"TOLVEX_SERVICE_URL", "http://127.0.0.1:9/"}});
    const auto state = make();
    EXPECT_TRUE(CloudAccess::isReady()) << "the development account";
    EXPECT_EQ(CloudAccess::url(), "http://127.0.0.1:9/model/v1");
    struct Case {
        std::optional<AccountStore::Account> account;
        std::string url;
        std::string pass;
    };
    // Goes up with each change of the account, so the loop can check that one call to
    // `setSignedIn` tells the listeners exactly once.
    int told = 0;
    QObject::connect(&state->account().signedIn.changes(), &ObservedSignal::changed, [&] { ++told; });
    // The account's own service goes before the switch's, which is used when it has none. The
    // marker for a session still in the keychain gives an empty credential and is never sent as if
    // it were one.
    for (const auto& [account, url, pass] : std::vector<Case>{
             {AccountStore::Account{"ana@example.org", "session-1", "https://elsewhere.example"},
              "https://elsewhere.example/model/v1", "session-1"},
             {AccountStore::Account{"ana@example.org", "session-2", std::nullopt}, "http://127.0.0.1:9/model/v1",
              "session-2"},
             {AccountStore::Account{"ana@example.org", std::string(AccountStore::inKeychain), std::nullopt},
              "http://127.0.0.1:9/model/v1", ""},
             {std::nullopt, "http://127.0.0.1:9/model/v1", ""}}) {
        const int before = told;
        state->account().setSignedIn(account);
        EXPECT_EQ(CloudAccess::url(), url);
        EXPECT_EQ(CloudAccess::pass(), pass);
        EXPECT_EQ(told, before + 1);
    }
    // The access is shared by the process, so the session set here must not stay for the next
    // test.
    CloudAccess::set("", std::nullopt);
}

TEST_F(AppStateFixture, VoiceIdleMinutesReachTheServersOnceTheMainQueueRuns) {
    writeConfig({{"supertonicIdleMinutes", 20000}});
    const auto state = make();
    // The setting has not reached the server yet: it arrives by way of the main queue, and until
    // then the server has its initial 10.
    EXPECT_EQ(state->models().voiceMarker().idleMinutes(), 10);
    main->drain();
    // 20000 is held to 10080 minutes, which is 7 days of 24 hours of 60 minutes.
    EXPECT_EQ(state->models().supertonic().idleMinutes(), 10080);
    // The marker's server does not follow the setting: it gets 1 minute whatever the user chose.
    EXPECT_EQ(state->models().voiceMarker().idleMinutes(), 1);
}

// Work a page let go of may still read the settings after it was asked to stop: the state waits for it before they go.
// The API keys' and the seal key's stores do not answer until the test lets them, as a keyring that has to start or
// asks for its password: the state, and with it the first window, is made while they are silent, and their keys come
// in once they answer.
TEST_F(AppStateFixture, AKeyringThatTakesSecondsHoldsUpNeitherTheStateNorItsSettings) {
    struct Gate {
        // Guards `open`. `answered` is atomic instead, because the test reads it without taking
        // the lock.
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> answered = false;
    };
    class SlowSecrets final : public SecretStorage {
    public:
        SlowSecrets(Secrets initial, std::shared_ptr<Gate> gate) : inner_(std::move(initial)), gate_(std::move(gate)) {}
        // The comma runs the wait first and then gives the answer of the store inside; the other
        // methods do the same.
        std::optional<Secrets> all() override { return wait(), inner_.all(); }
        bool set(const std::string& value, const std::string& name) override { return wait(), inner_.set(value, name); }
        bool remove(const std::string& name) override { return wait(), inner_.remove(name); }
        bool removeAll() override { return wait(), inner_.removeAll(); }
        SecretLookup lookup(const std::string& name) override { return wait(), inner_.lookup(name); }

    private:
        // A state that waited for the keyring would be made only after this gives up.
        void wait() {
            std::unique_lock lock(gate_->mutex);
            // The condition is tested before sleeping and after each waking, so a gate opened
            // early or a false waking does no harm. The limit keeps a failing run from hanging for
            // good.
            gate_->opened.wait_for(lock, std::chrono::seconds(30), [this] { return gate_->open; });
            // Set after a timeout as well, so it means that a wait has ended and not that the gate
            // was opened.
            gate_->answered = true;
        }
        MemorySecrets inner_;
        std::shared_ptr<Gate> gate_;
    };
    const auto gate = std::make_shared<Gate>();
    writeConfig({{"theme", "dark"}});
    auto environment = this->environment();
    environment.keychain = true;
    environment.backgroundWork = true;  // as the app runs
    environment.secrets = [gate](const std::optional<std::string>& service) -> std::shared_ptr<SecretStorage> {
        // The request without a service is for the store with the API keys. This one and the
        // settings service are slow, the others answer at once.
        if (!service) return std::make_shared<SlowSecrets>(Secrets{{"cloudApiKey", "sk-1"}}, gate);
        if (*service == KeychainSecrets::settingsService) return std::make_shared<SlowSecrets>(Secrets{}, gate);
        return std::make_shared<MemorySecrets>();
    };
    auto state = make(std::move(environment));
    // Had the building waited for a store, it would have come back after the 30 seconds with
    // `answered` set.
    EXPECT_FALSE(gate->answered) << "the state waited for the keyring";
    EXPECT_EQ(state->settings().store().string("theme"), "dark");
    const auto version = state->settings().version();
    {
        // Changed under the lock, so a store that has just tested the condition and is about to
        // sleep cannot miss the news.
        const std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    // More than one store may be waiting, and all of them must go on.
    gate->opened.notify_all();
    EXPECT_TRUE(test::waitFor(
        [&] {
            // Nothing else runs the manual main queue, so it is drained at each try. The keys
            // count as arrived once the version has gone up too, which is how readers learn of the
            // change.
            main->drain();
            return state->settings().store().string("cloudApiKey") == "sk-1" && state->settings().version() > version;
        },
        std::chrono::seconds(20)));
}

TEST_F(AppStateFixture, TheStateGoesOnlyOnceWorkLetGoOfHasEnded) {
    auto state = make();
    std::atomic<bool> readSettings = false;
    {
        // The block holds the only handle to the task. Its end lets go of the work, which is then
        // asked to stop but not waited for.
        const SharedTask<bool> dropped =
            SharedTask<bool>::spawn([&settings = state->settings().store(), &readSettings](std::stop_token stop) {
                // Would last an hour, so within the test it can only end through the request to
                // stop.
                Clock::real().waitUntil(Clock::real().now() + std::chrono::hours(1), stop);
                // Keeps the task busy for a while after the stop, so the state's end begins before
                // the settings are read.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                settings.all();
                readSettings = true;
                return true;
            });
    }
    // Must not return before the task has ended. The flag is read directly afterwards with no
    // wait, so a state that went first would leave it false.
    state.reset();
    EXPECT_TRUE(readSettings);
}

// A failed write keeps the change in memory and says so until the next good write; the counter goes up either way.
TEST_F(AppStateFixture, ASaveThatCannotWriteConfigJsonAnswersFalseAndSaysWhy) {
    const auto state = make();
    int told = 0;
    state->settings().lastSave.onChange(state.get(), [&] { ++told; });
    const auto version = state->settings().version();
    // A folder with something in it where the file goes: not even root can replace it.
    std::filesystem::remove(support() / "config.json");
    // The folder is not empty, so a finished file cannot be renamed over it.
    std::filesystem::create_directories(support() / "config.json/keep");

    EXPECT_FALSE(state->settings().save({{"theme", "dark"}}));
    EXPECT_EQ(state->settings().version(), version + 1);
    EXPECT_EQ(state->settings().store().string("theme"), "dark");
    ASSERT_TRUE(state->settings().lastSave().error);
    EXPECT_EQ(*state->settings().lastSave().error,
              "Settings could not be saved: the settings file cannot be written. Tolvex keeps trying.")
        << *state->settings().lastSave().error;
    // One save gives one notice, whether it fails or not; the good save below brings the count to
    // 2.
    EXPECT_EQ(told, 1);

    // The obstacle goes with its content, and the next save can write the file again without a new
    // state.
    std::filesystem::remove_all(support() / "config.json");
    EXPECT_TRUE(state->settings().save({{"theme", "light"}}));
    EXPECT_FALSE(state->settings().lastSave().error);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(config().value("theme", ""), "light");
}

TEST_F(AppStateFixture, MissingSharedDataStopsWithAMessageNamingTheFile) {
    // This style starts the test program anew for the child process, which is more reliable than a
    // plain fork when other threads may be running.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The second part is a pattern looked for in what the dying process writes to its error
    // output.
    EXPECT_DEATH(AppState::readShared(dir / "нет" / "shared.json"), "нет/shared.json");
}

TEST_F(AppStateFixture, LanguagesComeFromTheSharedData) {
    auto environment = this->environment();
    environment.shared = sharedOf(
        {{"presets",
          {{"SUPPORTED_LANGUAGES",
            {{{"code", "uk"}, {"name", "Ukrainian"}, {"flag", "🇺🇦"}}, {{"code", "ja"}, {"name", "Japanese"}}}}}}});
    const auto state = make(std::move(environment));
    // The order of the data is kept, and a language without a flag gets an empty one.
    EXPECT_EQ(state->ui().languages(), (std::vector<Language>{{"uk", "Ukrainian", "🇺🇦"}, {"ja", "Japanese", ""}}));
}

// --- Helpers ---

class AppStateHelpers : public AppStateFixture {
protected:
    // The config is written before the state is made, which reads it then. The shared data has a
    // few texts and no default settings, so a missing setting shows the fallback of the code and
    // not a shipped default.
    std::unique_ptr<test::CountingState> stateWith(const json& config) {
        writeConfig(config);
        auto environment = this->environment();
        environment.shared =
            sharedOf({{"i18n",
                       {{"en", {{"ws.search", "Search"}, {"tray.gb", "{n} GB"}, {"voice.mb", "{n} MB"}}},
                        {"de", {{"ws.search", "Suchen"}, {"tray.gb", "{n} GB"}, {"voice.mb", "{n} MB"}}}}}});
        return make(std::move(environment));
    }
};

TEST_F(AppStateHelpers, ThemeGivesTheAppearance) {
    const struct {
        json theme;
        std::optional<Appearance> appearance;
    } cases[] = {{"light", Appearance::light},
                 {"dark", Appearance::dark},
                 {"system", std::nullopt},
                 {"Dark", std::nullopt},
                 {nullptr, std::nullopt}};
    for (const auto& c : cases) {
        // Forgets the calls of the rounds before, so the check below can ask for exactly one call.
        calls = {};
        // A null stands for no "theme" key at all; it is not written to the file.
        const auto state = stateWith(c.theme.is_null() ? json::object() : json{{"theme", c.theme}});
        state->ui().applyTheme();
        // "system", a name in the wrong case and a missing theme all hand over an empty
        // appearance, which is still a call and not the absence of one.
        EXPECT_EQ(calls.appearances, std::vector<std::optional<Appearance>>{c.appearance}) << c.theme;
    }
}

TEST_F(AppStateHelpers, SkinIsTakenByItsExactNameAndRestyledOnlyOnAChange) {
    // The current skin belongs to the process, so the test sets a known one first and puts it back
    // at its end.
    Skins::setCurrent(Skin::aurora);
    const auto indigo = stateWith({{"uiSkin", "Indigo"}});
    indigo->ui().applyTheme();
    // "Indigo" with a capital is not the name of a skin, so the one in use stays.
    EXPECT_EQ(indigo->ui().skin(), Skin::aurora);

    const auto state = stateWith({{"uiSkin", "graphite"}});
    int told = 0;
    QObject::connect(&state->ui().skin.changes(), &ObservedSignal::changed, [&] { ++told; });
    state->ui().applyTheme();
    state->ui().applyTheme();
    EXPECT_EQ(state->ui().skin(), Skin::graphite);
    EXPECT_EQ(Skins::current(), Skin::graphite);
    // The second call finds the skin already in place and tells no one.
    EXPECT_EQ(told, 1);
    // Another writer changed the shared skin: the state's own stays, the shared one comes back.
    Skins::setCurrent(Skin::indigo);
    state->ui().applyTheme();
    // The shared skin is put right even when the state's own has not changed, and this too goes
    // without a notice.
    EXPECT_EQ(Skins::current(), Skin::graphite);
    EXPECT_EQ(told, 1);
    Skins::setCurrent(Skin::aurora);
}

TEST_F(AppStateHelpers, StylesFallBackWhenMissingOrUnknown) {
    const auto missing = stateWith(json::object());
    EXPECT_EQ(missing->settings().activeStyle(), TranslationStyle::formal);
    EXPECT_EQ(missing->settings().grammarStyle(), TranslationStyle::direct);
    const auto set = stateWith({{"activeStyle", "casual"}, {"grammarStyle", "strict"}});
    EXPECT_EQ(set->settings().activeStyle(), TranslationStyle::casual);
    EXPECT_EQ(set->settings().grammarStyle(), TranslationStyle::strict);
    // A name in the wrong case and a value that is not text give the same fallbacks as missing
    // settings, without an error.
    const auto odd = stateWith({{"activeStyle", "Casual"}, {"grammarStyle", 3}});
    EXPECT_EQ(odd->settings().activeStyle(), TranslationStyle::formal);
    EXPECT_EQ(odd->settings().grammarStyle(), TranslationStyle::direct);
}

TEST_F(AppStateHelpers, BytesAreMegabytesBelowOneGigabyte) {
    const auto state = stateWith({{"uiLanguage", "en"}});
    state->ui().reloadLocale();
    // The unit is chosen before the number is rounded: 999,999,999 bytes are below a gigabyte and
    // become 999.999999 MB, shown as "1000 MB". In the same way 1,500,000 bytes round up to 2 MB,
    // 499,999 down to 0 MB, and 1,260,000,000 give 1.3 GB.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {{999'999'999, "1000 MB"},  {1'000'000'000, "1 GB"}, {1'500'000, "2 MB"}, {0, "0 MB"},
                 {1'260'000'000, "1.3 GB"}, {499'999, "0 MB"}};
    for (const auto& c : cases) EXPECT_EQ(state->ui().format(c.bytes), c.text) << c.bytes;

    state->settings().save({{"uiLanguage", "de"}});
    // Number formats follow the loaded language, so the save alone is not enough.
    state->ui().reloadLocale();
    EXPECT_EQ(state->ui().format(1'260'000'000), "1,3 GB");
    EXPECT_EQ(state->ui().decimal(0.5, 1, 2), "0,5");
    // Rounded to two decimals with a decimal comma, and no separator between the thousands.
    EXPECT_EQ(state->ui().decimal(1234.5678, 0, 2), "1234,57");
}

TEST_F(AppStateHelpers, ReloadLocaleTellsEveryoneAndHandsTheChoiceToTheSystem) {
    const auto state = stateWith({{"uiLanguage", "de"}});
    int told = 0, kit = 0;
    QObject::connect(&state->ui().texts.changes(), &ObservedSignal::changed, [&] { ++told; });
    // Kept so that it can be cut: the hub lives as long as the process, and the function refers to
    // a variable of this test.
    const auto connection = QObject::connect(&ThemeHub::shared(), &ThemeHub::localeChanged, [&] { ++kit; });
    state->ui().reloadLocale();
    state->ui().reloadLocale();
    QObject::disconnect(connection);
    EXPECT_EQ(state->ui().t().locale(), UILanguage::de);
    // The second reload changes no language and is still announced, so a listener hears of each
    // reload.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(kit, 2);
    // A list from the kit, which is given no state, has the German word as well: the reload also
    // reaches the texts shared by the process.
    EXPECT_EQ(APopupList::searchPrompt(), "Suchen");
    ASSERT_TRUE(InstalledLocalizer::get());
    EXPECT_EQ(InstalledLocalizer::get()->locale(), UILanguage::de);
    EXPECT_EQ(calls.uiLanguages, (std::vector<std::optional<std::string>>{"de", "de"}));
    // Takes the installed texts away again, as they would otherwise stay for the tests that
    // follow.
    InstalledLocalizer::set(std::nullopt);
}

TEST_F(AppStateHelpers, AForcedInterfaceLanguageLeavesTheSystemAlone) {
    // Set before the state is made, since `make` sets the switches itself only when a test has
    // not.
    switches({{"TOLVEX_UI_LANGUAGE", "de"}});
    const auto state = stateWith({{"uiLanguage", "en"}});
    EXPECT_EQ(state->ui().t().locale(), UILanguage::de);
    state->ui().reloadLocale();
    EXPECT_EQ(state->ui().t().locale(), UILanguage::de);
    EXPECT_TRUE(calls.uiLanguages.empty());
    // Reading the language from the settings gives the forced one too, although the file says
    // "en".
    EXPECT_EQ(InterfaceState::uiLanguageSetting(state->settings().store()), "de");
    InstalledLocalizer::set(std::nullopt);
}

// Over the shipped texts.
class AppStateBookTexts : public AppStateFixture {};

// The books library's messages and reading times follow the interface language the app loads.
TEST_F(AppStateBookTexts, ReloadLocaleGivesTheBooksLibraryItsWords) {
    writeConfig({{"uiLanguage", "en"}});
    const auto state = make(environment());
    state->ui().reloadLocale();
    EXPECT_EQ(BookTexts::text("books.duration.hours", {{"hours", "2"}}), "~2 h");
    EXPECT_EQ(BookTexts::message(BookMessages::noReadableText), "No readable text was found in the file.");
    state->settings().save({{"uiLanguage", "ru"}});
    // The books library keeps its own words, which change at the reload and not at the save.
    state->ui().reloadLocale();
    EXPECT_EQ(BookTexts::text("books.duration.hours", {{"hours", "2"}}), "~2 ч");
    // These words are shared by the process too and are emptied for the next test.
    BookTexts::setInterfaceWords({});
    InstalledLocalizer::set(std::nullopt);
}

TEST_F(AppStateHelpers, HistoryDaysAreKeptWithinAYear) {
    // Numbers are rounded and then held between 1 and 365, so 7.5 gives 8 and 1000 gives 365. Text
    // and true are no numbers and give the usual 30; true does not count as 1.
    const struct {
        json value;
        int days;
    } cases[] = {{0, 1}, {1000, 365}, {"x", 30}, {7.5, 8}, {true, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(stateWith({{"historyDays", c.value}})->settings().historyDays(), c.days) << c.value;
}

// Which finished results enter the history, by the switch that governs each; each stored one raises the version.
TEST_F(AppStateHelpers, RememberFollowsTheHistorySwitches) {
    using Kind = HistoryEntry::Kind;
    // Dictations are kept unless their switch is a real false, so the text "no" does not stop
    // them. Results from "main" need `historyEnabled`, those from "quick" or without a place need
    // `historyOtherApps`, and the text "true" switches nothing on.
    const struct {
        json config;
        Kind kind;
        std::optional<std::string> place;
        bool stored;
    } cases[] = {
        {json::object(), Kind::dictation, "gedit", true},
        {{{"historyDictations", "no"}}, Kind::dictation, std::nullopt, true},
        {{{"historyDictations", false}}, Kind::dictation, "gedit", false},
        {json::object(), Kind::translation, "main", false},
        {{{"historyEnabled", true}}, Kind::correction, "main", true},
        {{{"historyEnabled", true}}, Kind::translation, "quick", false},
        {{{"historyOtherApps", true}}, Kind::translation, "quick", true},
        {{{"historyOtherApps", true}}, Kind::correction, std::nullopt, true},
        {{{"historyOtherApps", "true"}}, Kind::translation, "quick", false},
    };
    // Runs on through all rounds, because they share one history folder.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config.dump() + " " + c.place.value_or("-"));
        const auto state = stateWith(c.config);
        // Both counts are taken beforehand and compared as differences, so entries from earlier
        // rounds do not matter.
        const auto before = state->records().historyVersion();
        const auto entries = state->records().history().entries(30).size();  // the fixture's folder keeps earlier ones
        HistoryEntry entry{.id = std::to_string(++id), .kind = c.kind, .date = Clock::real().date(), .place = c.place};
        entry.result = "Привет 👋 " + entry.id;  // a text of its own: the store drops a repeat of the latest one
        state->records().remember(entry);
        EXPECT_EQ(state->records().history().entries(30).size(), entries + (c.stored ? 1 : 0));
        // A result that is not stored leaves the version alone, so views are not told to read
        // again for nothing.
        EXPECT_EQ(state->records().historyVersion(), before + (c.stored ? 1 : 0));
    }
}

TEST_F(AppStateFixture, StrainReportsFromAnyThreadLandOnTheMainQueueWhileTheStateExists) {
    auto state = make();
    LocalCapacity capacity;
    state->models().watchCapacity(capacity);
    // Reports from a thread of its own, joined before the checks, so all reports have been made by
    // then and what is missing is just the main queue's turn.
    std::thread([&] {
        for (int run = 0; run < 5; ++run) capacity.recordVoice(1.5, 1, 1.05);
    }).join();
    // The state is not touched from the reporting thread: the strain shows only after the drain.
    EXPECT_FALSE(state->models().capacityStrain());
    main->drain();
    EXPECT_EQ(state->models().capacityStrain(), (CapacityStrain{CapacityStrain::Task::voice, 1.5}));

    capacity.recordMemoryPressure(true);  // a strain of another task
    // The report is already queued when the state goes. The drain must then run that one job
    // without reaching into the state, and the count of 1 shows that there was a job to run.
    state.reset();
    EXPECT_EQ(main->drain(), 1u);
}

}  // namespace
}  // namespace tolvex

namespace tolvex {
namespace {

// The shipped shared data carries the texts and the defaults the state reads.
TEST_F(AppStateFixture, TheShippedSharedDataHasTheTextsAndDefaultsTheStateReads) {
    // Uses the shipped file, while the helper tests above bring a small table of their own and
    // would not notice a key missing from it.
    const auto state = make();
    for (const char* key : {"ws.search", "tray.gb", "voice.mb", "settings.notSaved"})
        EXPECT_TRUE(state->ui().t().text(key)) << key;
    // Taken from the shared data itself and not from the settings, where a fallback could hide a
    // missing default.
    const auto defaults = state->shared().defaultSettings();
    for (const char* key :
         {"targetLanguage", "interpreterTargetLang", "sourceLanguage", "dictationLanguage", "interpreterSourceLang",
          "dictationExtraLanguages", "assistProvider", "dictationProvider", "interpreterProvider",
          "interpreterTtsProvider", "welcomeDone", "theme", "uiSkin", "activeStyle", "grammarStyle", "historyDays"})
        EXPECT_TRUE(defaults.contains(key)) << key;
    EXPECT_EQ(state->ui().format(2'000'000), "2 MB");
}

TEST_F(AppStateFixture, TheWelcomeIsDueUntilItIsDone) {
    const struct {
        // Only a real true ends the welcome; the text "true" and the number 1 leave it due.
        nlohmann::json done;
        bool due;
    } cases[] = {{true, false}, {false, true}, {"true", true}, {1, true}};
    for (const auto& c : cases) {
        // Replaces the whole file, so each round's state starts with this one setting.
        writeConfig({{"welcomeDone", c.done}});
        const auto state = make();
        EXPECT_EQ(
            WelcomeWindowController(state->ui(), state->settings(), state->models(), state->workspace(), state->links())
                .isDue(),
            c.due)
            << c.done;
    }
}

}  // namespace
}  // namespace tolvex
