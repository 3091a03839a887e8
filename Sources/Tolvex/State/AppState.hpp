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
#include "Kit/Base/KitContext.hpp"
#include "LanguageModels/Prompts.hpp"
#include "Localization/Language.hpp"
#include "Localization/Localizer.hpp"
#include "ModelFiles/LocalLlmCatalog.hpp"
#include "Settings/SettingsStore.hpp"
#include "Settings/SharedData.hpp"
#include "State/AccountOperations.hpp"
#include "State/AccountResult.hpp"
#include "State/AppEnvironment.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsRetry.hpp"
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
// The settings counter only ever grows by one.
class AppState : public QObject, public KitContext {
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
    SettingsStore& settings() const { return *settings_; }
    const std::vector<Language>& languages() const override { return languages_; }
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

    // --- Observed members ---
    // The UI texts in the interface language; every reloadLocale() tells it, even without a change.
    const Localizer& t() const override { return t_; }
    // The services and windows the shell makes after the state.
    ServiceLinks& links() const { return *links_; }
    // Every assignment also runs the assist engine's model-choice check, told or not.
    std::int64_t settingsVersion() const { return settingsVersion_; }
    void setSettingsVersion(std::int64_t version);
    Skin skin() const { return skin_; }
    void setSkin(Skin skin);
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
    // "settings.notSaved" with the reason while the last settings write failed, or "settings.keysKept" with the API
    // keys that it could not delete from the keyring; none after a save that did all it was asked.
    const std::optional<std::string>& settingsSaveError() const { return settingsSaveError_; }
    // Whether the last settings write failed: the store holds changes that config.json lacks, and a new attempt is
    // due (settingsRetry). Told with settingsSaveErrorChanged.
    bool settingsUnsaved() const { return settingsUnsaved_; }
    const SettingsRetry& settingsRetry() const { return settingsRetry_; }

    // --- Plain members ---
    AccountOperations accountOperations;
    std::function<void(const std::set<std::string>& keys)> onSettingsSaved = [](const std::set<std::string>&) {};
    // The assist engine's model choice last seen by the settings counter.
    const std::optional<std::string>& assistModelChoice() const { return assistModelChoice_; }

    // Writes the changes to config.json and bumps settingsVersion. Answers whether the file was written; when it
    // was not, the changes stay in memory, settingsSaveError says why, a settings interface keeps its draft and the
    // store's settings are written again later (settingsRetry) until a write succeeds. No changes write the store's
    // settings as they are.
    bool save(const SettingsMap& changes);

    // --- What the UI kit asks of the app ---
    std::string site() const override { return buildSite(); }
    // Through the services' open.
    void openURL(const std::string& url) override;

    // --- Helpers ---
    // TOLVEX_UI_LANGUAGE as it is, else the text of "uiLanguage".
    static std::optional<std::string> uiLanguageSetting(const SettingsStore& settings);
    // Takes the interface language from the settings anew and tells everyone who shows texts.
    void reloadLocale();
    // Applies "theme" and "uiSkin".
    void applyTheme();
    TranslationStyle activeStyle() const;   // "activeStyle", else formal
    TranslationStyle grammarStyle() const;  // "grammarStyle", else direct
    std::string targetLanguage() const;     // "targetLanguage" when a text, else "ru"
    // The number in the interface language with min ... max fraction digits.
    std::string decimal(double value, int minimumFractionDigits, int maximumFractionDigits) const;
    // "tray.gb" from 1,000,000,000 bytes up, else "voice.mb" in whole megabytes.
    std::string format(std::uint64_t bytes) const;
    // "historyDays" within 1 ... 365, else 30; 365 while the setting stands in for one lost with its file.
    int historyDays() const;

    // --- Members of later work ---
    // Completes the cloud-account sign-in from a "tolvex://account" address; anything else is ignored.
    virtual void finishAccountSignIn(const std::string& url);

Q_SIGNALS:
    void tChanged();
    void settingsVersionChanged();
    void skinChanged();
    void accountChanged();
    void accountResultChanged();
    void pairCodeChanged();
    void pairFailedChanged();
    void settingsSaveErrorChanged();

protected:
    // Builds the state with the models role that `makeModels` makes; none: the plain role.
    AppState(AppEnvironment environment, const ModelsState::Maker& makeModels);

private:
    std::shared_ptr<SecretStorage> secretStore(const std::optional<std::string>& service) const;
    void checkAssistModelChoice();
    void shareCloudAccess() const;
    void fillAccountOperations();
    void setSettingsSaveError(std::optional<std::string> error, bool unsaved);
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
    std::unique_ptr<SettingsStore> settings_;
    std::shared_ptr<PendingReleases> pendingReleases_;
    std::shared_ptr<AccountStore> accountStore_;
    std::unique_ptr<ReleaseOutbox> releaseOutbox_;
    std::unique_ptr<AccountSession> accountSession_;
    std::unique_ptr<PhonePairing> phonePairing_;
    std::vector<Language> languages_;
    WorkspaceRoute workspace_;
    Localizer t_;

    const std::unique_ptr<ServiceLinks> links_ = std::make_unique<ServiceLinks>();
    std::int64_t settingsVersion_ = 0;
    Skin skin_ = Skin::aurora;
    std::optional<AccountStore::Account> account_;
    std::optional<AccountResult> accountResult_;
    std::optional<PairingClient::Code> pairCode_;
    bool pairFailed_ = false;
    bool pairOffline_ = false;
    std::optional<std::string> settingsSaveError_;
    bool settingsUnsaved_ = false;
    SettingsRetry settingsRetry_{[this] { return save({}); }};
    std::optional<std::string> assistModelChoice_;

    // Work started while the state was built; each is stopped and waited for when the state goes.
    Task<void> keyringRead_;
    // The update checks, whose fetches are stopped here.
    std::unique_ptr<UpdatesState> updates_;
    // Last, so that its jobs and work end while everything they use is still there.
    std::unique_ptr<ModelsState> models_;
};

}  // namespace tolvex
