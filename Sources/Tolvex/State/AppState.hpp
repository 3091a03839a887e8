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
#include "Cloud/AccountSignIn.hpp"
#include "Cloud/AccountStore.hpp"
#include "Cloud/PairingClient.hpp"
#include "Cloud/PendingReleases.hpp"
#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Task.hpp"
#include "LanguageModels/Prompts.hpp"
#include "Localization/Language.hpp"
#include "Localization/Localizer.hpp"
#include "ModelFiles/LocalLlmCatalog.hpp"
#include "Settings/SettingsStore.hpp"
#include "Settings/SharedData.hpp"
#include "State/AccountOperations.hpp"
#include "State/AccountResult.hpp"
#include "State/AppEnvironment.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/UpdatesState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

class AccountSession;
class PhonePairing;
class ReleaseOutbox;

// The app's one central state, built once from its environment and kept for the life of the process: the stores
// and engines of the core, the replaceable services, and back-references to the services and windows the shell
// makes after it. Main thread only. Each observed member has a getter, a setter and a change signal; a setter tells
// only a real change (a value equal to the stored one is stored silently) unless the member says otherwise.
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
    // The product site: TOLVEX_SITE_URL in a development build, else the product's.
    static std::string buildSite();
    // The version this build was made as: the current one in update checks and in the cloud calls.
    static std::string appVersion();

    // --- Constant members ---
    const SharedData& shared() const { return shared_; }
    SettingsState& settings() const { return *settings_; }
    // The model managers and engines and their reports.
    ModelsState& models() const { return *models_; }
    // The history, the sessions and the clock that dates them (the environment's, else the real one).
    RecordsState& records() const { return *records_; }
    WorkspaceRoute& workspace() { return workspace_; }
    const AppServices& services() const { return environment_.services; }
    PendingReleases& pendingReleases() const { return *pendingReleases_; }
    AccountStore& accountStore() const { return *accountStore_; }
    AccountSession& accountSession() const { return *accountSession_; }
    PhonePairing& phonePairing() const { return *phonePairing_; }
    ReleaseOutbox& releaseOutbox() const { return *releaseOutbox_; }
    // The interface language, its texts and the skin.
    InterfaceState& ui() const { return *ui_; }

    // --- Observed members ---
    // The services and windows the shell makes after the state.
    ServiceLinks& links() const { return *links_; }
    const std::optional<AccountStore::Account>& account() const { return account_; }
    void setAccount(std::optional<AccountStore::Account> account);
    const std::optional<AccountResult>& accountResult() const { return accountResult_; }
    void setAccountResult(std::optional<AccountResult> result);
    const std::optional<PairingClient::Code>& pairCode() const { return pairCode_; }
    void setPairCode(std::optional<PairingClient::Code> code);
    bool pairFailed() const { return pairFailed_; }
    // Whether the failed code request got no answer at all (no connection), rather than a refusal.
    bool pairOffline() const { return pairOffline_; }
    void setPairFailed(bool failed, bool offline = false);
    UpdatesState& updates() const { return *updates_; }

    // --- Plain members ---
    AccountOperations accountOperations;

    // --- Members of later work ---
    // Completes the cloud-account sign-in from a "tolvex://account" address; anything else is ignored.
    virtual void finishAccountSignIn(const std::string& url);

Q_SIGNALS:
    void accountChanged();
    void accountResultChanged();
    void pairCodeChanged();
    void pairFailedChanged();

protected:
    // Builds the state with the models role that `makeModels` makes; none: the plain role.
    AppState(AppEnvironment environment, const ModelsState::Maker& makeModels);

private:
    std::shared_ptr<SecretStorage> secretStore(const std::optional<std::string>& service) const;
    void shareCloudAccess() const;
    void fillAccountOperations();
    template <class T>
    void assign(T& member, T value, void (AppState::*changed)());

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
    std::shared_ptr<PendingReleases> pendingReleases_;
    std::shared_ptr<AccountStore> accountStore_;
    std::unique_ptr<ReleaseOutbox> releaseOutbox_;
    std::unique_ptr<AccountSession> accountSession_;
    std::unique_ptr<PhonePairing> phonePairing_;
    WorkspaceRoute workspace_;
    std::unique_ptr<InterfaceState> ui_;

    const std::unique_ptr<ServiceLinks> links_ = std::make_unique<ServiceLinks>();
    std::optional<AccountStore::Account> account_;
    std::optional<AccountResult> accountResult_;
    std::optional<PairingClient::Code> pairCode_;
    bool pairFailed_ = false;
    bool pairOffline_ = false;

    // Work started while the state was built; each is stopped and waited for when the state goes.
    Task<void> keyringRead_;
    // The update checks, whose fetches are stopped here.
    std::unique_ptr<UpdatesState> updates_;
    // Last, so that its jobs and work end while everything they use is still there.
    std::unique_ptr<ModelsState> models_;
};

}  // namespace tolvex
