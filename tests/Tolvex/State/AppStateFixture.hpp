#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/ManualMainQueue.hpp"
#include "State/AppState.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// A models role whose clearing of the assist error is counted.
class CountingModels : public ModelsState {
public:
    using ModelsState::ModelsState;
    int cleared = 0;

    void clearAssistError() override { ++cleared; }
};

// An app state over a counting models role, or over the role that `makeModels` makes, which derives from it.
class CountingState : public AppState {
public:
    explicit CountingState(AppEnvironment environment)
        : AppState(std::move(environment),
                   [](const ModelsState::Parts& parts) { return std::make_unique<CountingModels>(parts); }) {}
    CountingState(AppEnvironment environment, const ModelsState::Maker& makeModels)
        : AppState(std::move(environment), makeModels) {}

    // The role as the test made it.
    CountingModels& models() const { return static_cast<CountingModels&>(AppState::models()); }
};

// What a substitute services record was asked.
struct ServiceCalls {
    std::vector<std::optional<std::string>> uiLanguages;
    std::vector<std::optional<Appearance>> appearances;
    std::vector<std::string> opened;
    bool opens = true;  // what opening an address answers: false as when no browser takes it
};

// A state over a fresh temporary folder, a manual main queue, no keyring, no background work and recording
// services; the shipped shared data unless a test gives its own. The development switches of the state are unset
// unless `variables` sets them.
class AppStateFixture : public testing::Test {
public:
    AppStateFixture() { MainQueue::install(main); }
    ~AppStateFixture() override { MainQueue::install(nullptr); }

    std::filesystem::path support() const { return dir / "support"; }

    AppEnvironment environment() {
        AppEnvironment environment;
        environment.support = support();
        environment.models = dir / "models";
        environment.deviceSpeeds = dir / "device-speed.json";
        environment.sessions = dir / "sessions";
        environment.defaults = dir / "config" / "tolvex.conf";
        environment.keychain = false;
        environment.shared = SharedData(SharedData::resourceFile());
        if (!translatedAsEnglish.empty()) environment.shared = withTranslations(*environment.shared);
        environment.backgroundWork = false;
        environment.clock = clock;
        environment.services.applyUILanguage = [this](const std::optional<std::string>& language) {
            calls.uiLanguages.push_back(language);
        };
        environment.services.setAppearance = [this](std::optional<Appearance> appearance) {
            calls.appearances.push_back(appearance);
        };
        environment.services.open = [this](const std::string& url) {
            calls.opened.push_back(url);
            return calls.opens;
        };
        environment.services.openInBrowser = [this](const std::string& url, std::function<void(bool)> opened) {
            calls.opened.push_back(url);
            opened(calls.opens);
        };
        environment.services.fetchFeed = [this](const std::string& address, const std::string&, std::stop_token) {
            return feed(address);
        };
        return environment;
    }

    // The development switches for the next state: every one the state reads is unset unless named here.
    void switches(std::initializer_list<ScopedDebugEnvironment::Variable> variables) {
        debug.reset();
        std::vector<ScopedDebugEnvironment::Variable> all{
            {"TOLVEX_SNAPSHOT", std::nullopt},    {"TOLVEX_SETTINGS", std::nullopt},
            {"TOLVEX_ACCOUNT", std::nullopt},     {"TOLVEX_SESSIONS_DIR", std::nullopt},
            {"TOLVEX_UI_LANGUAGE", std::nullopt}, {"TOLVEX_SERVICE_URL", std::nullopt},
            {"TOLVEX_SITE_URL", std::nullopt},    {"TOLVEX_DATA_ROOT", std::nullopt}};
        all.insert(all.end(), variables.begin(), variables.end());
        debug = std::make_unique<ScopedDebugEnvironment>(all);
    }

    std::unique_ptr<CountingState> make(AppEnvironment environment) {
        if (!debug) switches({});
        return std::make_unique<CountingState>(std::move(environment));
    }
    std::unique_ptr<CountingState> make() { return make(environment()); }

    void writeConfig(const nlohmann::json& config) {
        std::filesystem::create_directories(support());
        std::ofstream(support() / "config.json") << config.dump();
    }

    nlohmann::json config() const {
        std::ifstream file(support() / "config.json");
        return file ? nlohmann::json::parse(file) : nlohmann::json::object();
    }

    // A shared data file of the given top level, read back.
    SharedData sharedOf(const nlohmann::json& root) {
        const auto file = dir / ("shared-" + std::to_string(++sharedFiles) + ".json");
        std::ofstream(file) << root.dump();
        return SharedData(file);
    }

    // The shared data with a full table of English words under each of translatedAsEnglish's languages: the app then
    // takes them as translated, so that numbers, dates, names and site pages follow them as for a real translation.
    SharedData withTranslations(const SharedData& shared) {
        nlohmann::json root = shared.root();
        for (const std::string& language : translatedAsEnglish) root["i18n"][language] = root["i18n"]["en"];
        return sharedOf(root);
    }

    std::vector<std::string> translatedAsEnglish;
    TempDir dir;
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    ServiceCalls calls;
    Clock* clock = nullptr;  // the state's clock; none: the real one
    // The update feed's substitute fetch, given the feed's address; none stands for a failed fetch.
    std::function<std::optional<UpdateFeed>(const std::string& address)> feed = [](const std::string&) {
        return std::nullopt;
    };
    std::unique_ptr<ScopedDebugEnvironment> debug;
    int sharedFiles = 0;
};

}  // namespace tolvex::test
