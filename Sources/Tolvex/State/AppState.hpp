#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/Skin.hpp"
#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Task.hpp"
#include "LanguageModels/Prompts.hpp"
#include "Localization/Language.hpp"
#include "Localization/Localizer.hpp"
#include "ModelFiles/LocalLlmCatalog.hpp"
#include "Settings/SettingsStore.hpp"
#include "Settings/SharedData.hpp"
#include "State/AccountState.hpp"
#include "State/AppEnvironment.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/UpdatesState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

// The app's one central state, built once from its environment and kept for the life of the process: the stores
// and engines of the core, the replaceable services, and back-references to the services and windows the shell
// makes after it. Main thread only.
class AppState : public QObject {
    Q_OBJECT

public:
    using Language = tolvex::Language;

    // Builds the state in its fixed order (see the constructor). The main queue must be installed.
    explicit AppState(AppEnvironment environment);
    ~AppState() override;
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // shared.json at `file`; a file that is missing or unreadable stops the process with a message naming it.
    static SharedData readShared(const std::filesystem::path& file);
    // The account service: TOLVEX_SERVICE_URL in a development build, else the product's.
    static std::string serviceURL();

    // --- Constant members ---
    const SharedData& shared() const { return shared_; }
    SettingsState& settings() const { return *settings_; }
    // The model managers and engines and their reports.
    ModelsState& models() const { return *models_; }
    // The history, the sessions and the clock that dates them (the environment's, else the real one).
    RecordsState& records() const { return *records_; }
    WorkspaceRoute& workspace() { return workspace_; }
    const AppServices& services() const { return environment_.services; }
    // The interface language, its texts and the skin.
    InterfaceState& ui() const { return *ui_; }

    // --- Observed members ---
    // The services and windows the shell makes after the state.
    ServiceLinks& links() const { return *links_; }
    // The cloud account, its sign-ins and its stores.
    AccountState& account() const { return *account_; }
    UpdatesState& updates() const { return *updates_; }

    // --- Members of later work ---
    // Completes the cloud-account sign-in from a "tolvex://account" address; anything else is ignored.
    virtual void finishAccountSignIn(const std::string& url);

protected:
    // Builds the state with the models role that `makeModels` makes; none: the plain role.
    AppState(AppEnvironment environment, const ModelsState::Maker& makeModels);

private:
    std::shared_ptr<SecretStorage> secretStore(const std::optional<std::string>& service) const;

    // The settings migrations, run at every start unless TOLVEX_SNAPSHOT is set.
    void migrate(bool downloads);
    void dropRemovedLanguages();
    void dropLlmApi();
    void draftOffOnce();
    void extraVoiceOffOnce(bool downloads);
    void moveVoiceDeviceOnce();
    void oneInterpreterChoiceOnce();

    const AppEnvironment environment_;
    const std::shared_ptr<MainQueue> main_;
    SharedData shared_;
    std::unique_ptr<RecordsState> records_;
    std::unique_ptr<SettingsState> settings_;
    std::unique_ptr<AccountState> account_;
    WorkspaceRoute workspace_;
    std::unique_ptr<InterfaceState> ui_;

    const std::unique_ptr<ServiceLinks> links_ = std::make_unique<ServiceLinks>();

    // Work started while the state was built; each is stopped and waited for when the state goes.
    Task<void> keyringRead_;
    // The update checks, whose fetches are stopped here.
    std::unique_ptr<UpdatesState> updates_;
    // Last, so that its jobs and work end while everything they use is still there.
    std::unique_ptr<ModelsState> models_;
};

}  // namespace tolvex
