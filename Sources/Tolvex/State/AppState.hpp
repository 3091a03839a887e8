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
#include "Cloud/Updates.hpp"
#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Task.hpp"
#include "LanguageModels/Prompts.hpp"
#include "Localization/Language.hpp"
#include "Localization/Localizer.hpp"
#include "ModelFiles/DeviceSpeedStore.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "ModelFiles/LocalLlmCatalog.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "Settings/SettingsStore.hpp"
#include "Settings/SharedData.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "SpeechOutput/VoicegenServer.hpp"
#include "State/AccountResult.hpp"
#include "State/AccountState.hpp"
#include "State/AppEnvironment.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelDiagnostics.hpp"
#include "State/SettingsRetry.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Storage/HistoryStore.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

class AccountSession;
class DictationService;
class InlineAssistService;
class InterpreterService;
class InterpreterWindowController;
class ModelJobs;
class PhonePairing;
class ReleaseOutbox;
class StatusRelay;
class TeleprompterSwitch;

// The app's one central state, built once from its environment and kept for the life of the process: the stores
// and engines of the core, the replaceable services, and back-references to the services and windows the shell
// makes after it. Main thread only. Each observed member has a getter, a setter and a change signal; a setter tells
// only a real change (a value equal to the stored one is stored silently) unless the member says otherwise.
// The three counters (settings, history, sessions) only ever grow by one.
class AppState : public QObject {
    Q_OBJECT

public:
    using Language = tolvex::Language;

    // The last dictated text; its id grows by one per dictation, so the same text twice still changes it.
    struct Dictated {
        std::int64_t id = 0;
        std::string text;
        bool operator==(const Dictated&) const = default;
    };

    // The texts of the main window's translate and correct pages, kept while their views come and go.
    struct MainDraft {
        std::string source, result, grammarSource, grammarResult, grammarChecked;
    };

    enum class UpdateCheck { idle, checking, upToDate, failed };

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
    Translator& translator() const { return *translator_; }
    SpeechVoices::RateRange ttsRates() const { return ttsRates_; }
    LocalLlmModelManager& localModels() const { return *localModels_; }
    WhisperModelManager& whisperModels() const { return *whisperModels_; }
    WhisperServerPool& whisperPool() const { return *whisperPool_; }
    DeviceSpeedStore& deviceSpeeds() const { return *deviceSpeeds_; }
    ModelDeviceResolver& modelDevices() const { return *modelDevices_; }
    ModelDiagnostics& diagnostics() const { return *diagnostics_; }
    AssistEngine& assist() { return *assist_; }
    SupertonicModelManager& supertonicModels() const { return *supertonicModels_; }
    VoicegenServer& supertonic() const { return *supertonic_; }
    // The model downloads and deletions started from windows, kept until the state goes.
    ModelJobs& modelJobs() const { return *modelJobs_; }
    VoicegenServer& voiceMarker() const { return *voiceMarker_; }
    // Makes clients of the models folder's voice, speaking or only marking, in the app's surroundings and timed by
    // the environment's clock, as the state's own are; the maker may be called on any thread and outlive the state.
    std::function<std::unique_ptr<VoicegenServer>(bool markOnly)> voiceServers() const;
    InterpreterSessionStore& sessions() const { return *sessions_; }
    HistoryStore& history() const { return *history_; }
    // The environment's clock, else the real one: what "now" is to the history and the pages' date labels.
    Clock& clock() const { return environment_.clock ? *environment_.clock : Clock::real(); }
    WorkspaceRoute& workspace() { return workspace_; }
    const AppServices& services() const { return environment_.services; }
    PendingReleases& pendingReleases() const { return *pendingReleases_; }
    AccountStore& accountStore() const { return *accountStore_; }
    AccountSession& accountSession() const { return *accountSession_; }
    PhonePairing& phonePairing() const { return *phonePairing_; }
    ReleaseOutbox& releaseOutbox() const { return *releaseOutbox_; }
    // The folder of the model files: the environment's, else the default one.
    const std::filesystem::path& modelsDir() const { return modelsDir_; }
    // The relay of the model managers' reports.
    const std::shared_ptr<StatusRelay>& statusRelay() const { return relay_; }
    // The interface language, its texts and the skin.
    InterfaceState& ui() const { return *ui_; }

    // --- Observed members ---
    const std::map<std::string, LocalLlmStatus>& localStatus() const { return localStatus_; }
    void setLocalStatus(std::map<std::string, LocalLlmStatus> statuses);
    const WhisperModelStatus& whisperStatus() const { return whisperStatus_; }
    void setWhisperStatus(const WhisperModelStatus& status);
    const SupertonicStatus& supertonicStatus() const { return supertonicStatus_; }
    void setSupertonicStatus(const SupertonicStatus& status);
    // Back-references set by the shell; every assignment is told, the same object too (the interpreter window:
    // only a change of object).
    DictationService* dictation() const { return dictation_; }
    void setDictation(DictationService* service);
    InterpreterService* interpreter() const { return interpreter_; }
    void setInterpreter(InterpreterService* service);
    InterpreterWindowController* interpreterWindow() const { return interpreterWindow_; }
    void setInterpreterWindow(InterpreterWindowController* controller);
    InlineAssistService* inlineAssist() const { return inlineAssist_; }
    void setInlineAssist(InlineAssistService* service);
    std::int64_t historyVersion() const { return historyVersion_; }
    void setHistoryVersion(std::int64_t version);
    std::int64_t sessionsVersion() const { return sessionsVersion_; }
    void setSessionsVersion(std::int64_t version);
    // Every assignment also runs the assist engine's model-choice check, told or not.
    std::int64_t settingsVersion() const { return settingsVersion_; }
    void setSettingsVersion(std::int64_t version);
    const Dictated& dictated() const { return dictated_; }
    void setDictated(Dictated dictated);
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
    const std::optional<CapacityStrain>& capacityStrain() const { return capacityStrain_; }
    void setCapacityStrain(std::optional<CapacityStrain> strain);
    const std::optional<UpdateFeed>& update() const { return update_; }
    void setUpdate(std::optional<UpdateFeed> update);
    UpdateCheck updateCheck() const { return updateCheck_; }
    void setUpdateCheck(UpdateCheck check);
    // "settings.notSaved" with the reason while the last settings write failed, or "settings.keysKept" with the API
    // keys that it could not delete from the keyring; none after a save that did all it was asked.
    const std::optional<std::string>& settingsSaveError() const { return settingsSaveError_; }
    // Whether the last settings write failed: the store holds changes that config.json lacks, and a new attempt is
    // due (settingsRetry). Told with settingsSaveErrorChanged.
    bool settingsUnsaved() const { return settingsUnsaved_; }
    const SettingsRetry& settingsRetry() const { return settingsRetry_; }

    // --- Plain members ---
    TeleprompterSwitch* teleprompter = nullptr;
    MainDraft mainDraft;
    AccountOperations accountOperations;
    // Told by the dictation (recording or transcribing) and the interpreter (starting, listening or finishing) as
    // that work begins and ends, and false when they go: the speed checks wait while either is at work.
    bool dictationAtWork = false;
    bool interpreterAtWork = false;
    std::function<void()> mainWindowOpener = [] {};
    // Whether another program holds the hotkey of this setting, so that its presses never reach the app; the shell
    // answers it from the hotkey center.
    std::function<bool(std::string_view key)> hotkeyHeld = [](std::string_view) { return false; };
    // Keeps the main window (the top-level window named "MainWindow") above others, or not; other windows and a
    // missing main window are left alone.
    void mainWindowLevel(bool floating);
    std::function<void(const std::set<std::string>& keys)> onSettingsSaved = [](const std::set<std::string>&) {};
    // The assist engine's model choice last seen by the settings counter.
    const std::optional<std::string>& assistModelChoice() const { return assistModelChoice_; }

    // Writes the changes to config.json and bumps settingsVersion. Answers whether the file was written; when it
    // was not, the changes stay in memory, settingsSaveError says why, a settings interface keeps its draft and the
    // store's settings are written again later (settingsRetry) until a write succeeds. No changes write the store's
    // settings as they are.
    bool save(const SettingsMap& changes);

    // A local model's status from the relay: a chosen model that has just been installed clears the assist error,
    // a model that has just been replaced by its newer files forgets its speed records; the entry is always told.
    void localModelReported(const LocalLlmStatus& status);
    // Takes the record's strain reports, replacing its earlier handler: each is printed as a "[capacity] " line on
    // the thread that reported it, and stored on the main thread while the state exists.
    void watchCapacity(LocalCapacity& capacity);

    // --- Helpers ---
    TranslationStyle activeStyle() const;   // "activeStyle", else formal
    TranslationStyle grammarStyle() const;  // "grammarStyle", else direct
    std::string targetLanguage() const;     // "targetLanguage" when a text, else "ru"
    // Whether the chosen local model runs on the GPU.
    bool translationOnGpu() const;
    // "historyDays" within 1 ... 365, else 30; 365 while the setting stands in for one lost with its file.
    int historyDays() const;
    // Stores a finished result in the history when its switch lets it through, and then raises `historyVersion`:
    // dictations unless "historyDictations" is false, the main window's results only with "historyEnabled" true,
    // everything else only with "historyOtherApps" true. Answers what the history made of it; none when its switch
    // kept it out.
    std::optional<HistoryStore::Added> remember(HistoryEntry entry);

    // --- Update checks ---
    // Fetches the site's update feed on a worker and stores in update() the release this machine may install, none
    // when the feed names none or could not be fetched. A manual check always fetches and tells its outcome in
    // updateCheck(); a background one fetches only while "updateCheck" is on and never touches updateCheck().
    // `then` runs on the main thread once the outcome is stored (at once when nothing is fetched), while the state
    // exists.
    void checkForUpdates(bool manual, std::function<void()> then = {});
    // Opens the known release's page through the services: only an https page of our site for that version.
    void openUpdate();
    // Whether an update fetch has not ended yet; its outcome is stored by the main thread's next job after it ends.
    bool fetchingUpdate() const;

    // --- Members of later work ---
    // Completes the cloud-account sign-in from a "tolvex://account" address; anything else is ignored.
    virtual void finishAccountSignIn(const std::string& url);
    // Starts the downloads of the small local models that cloud speech still needs, when missing: the
    // voice-activity model for cloud recognition and the watermark model for the cloud voice.
    virtual void ensureSpeechDetector();
    // Where the speech of the source setting is recognised or made, by the current settings (SpeechChoice).
    SpeechSource speechSource(const SettingsKeys::TextSetting& setting) const;
    // The local voice that speaking needs is present: the watermark model alone for the cloud voice. Of the
    // settings, or of a snapshot such as a settings draft's.
    bool voiceReady() const;
    bool voiceReady(const SettingsMap& settings) const;

Q_SIGNALS:
    void localStatusChanged();
    void whisperStatusChanged();
    void supertonicStatusChanged();
    void dictationChanged();
    void interpreterChanged();
    void interpreterWindowChanged();
    void inlineAssistChanged();
    void historyVersionChanged();
    void sessionsVersionChanged();
    void settingsVersionChanged();
    void dictatedChanged();
    void accountChanged();
    void accountResultChanged();
    void pairCodeChanged();
    void pairFailedChanged();
    void capacityStrainChanged();
    void updateChanged();
    void updateCheckChanged();
    void settingsSaveErrorChanged();

protected:
    // Clears the assist engine's error, so that an error of a former model choice no longer shows.
    virtual void clearAssistError();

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
    std::filesystem::path modelsDir_;
    SharedData shared_;
    std::unique_ptr<HistoryStore> history_;
    std::unique_ptr<InterpreterSessionStore> sessions_;
    std::unique_ptr<SettingsStore> settings_;
    std::shared_ptr<PendingReleases> pendingReleases_;
    std::shared_ptr<AccountStore> accountStore_;
    std::unique_ptr<ReleaseOutbox> releaseOutbox_;
    std::unique_ptr<AccountSession> accountSession_;
    std::unique_ptr<PhonePairing> phonePairing_;
    std::shared_ptr<StatusRelay> relay_;
    std::unique_ptr<LocalLlmModelManager> localModels_;
    std::unique_ptr<DeviceSpeedStore> deviceSpeeds_;
    std::unique_ptr<ModelDeviceResolver> modelDevices_;
    std::unique_ptr<Translator> translator_;
    SpeechVoices::RateRange ttsRates_;
    std::unique_ptr<WhisperModelManager> whisperModels_;
    std::unique_ptr<SupertonicModelManager> supertonicModels_;
    std::unique_ptr<VoicegenServer> supertonic_;
    std::unique_ptr<VoicegenServer> voiceMarker_;
    std::unique_ptr<AssistEngine> assist_;
    std::unique_ptr<WhisperServerPool> whisperPool_;
    std::unique_ptr<ModelDiagnostics> diagnostics_;
    WorkspaceRoute workspace_;
    std::unique_ptr<InterfaceState> ui_;

    std::map<std::string, LocalLlmStatus> localStatus_;
    WhisperModelStatus whisperStatus_;
    SupertonicStatus supertonicStatus_;
    DictationService* dictation_ = nullptr;
    InterpreterService* interpreter_ = nullptr;
    InterpreterWindowController* interpreterWindow_ = nullptr;
    InlineAssistService* inlineAssist_ = nullptr;
    std::int64_t historyVersion_ = 0;
    std::int64_t sessionsVersion_ = 0;
    std::int64_t settingsVersion_ = 0;
    Dictated dictated_;
    std::optional<AccountStore::Account> account_;
    std::optional<AccountResult> accountResult_;
    std::optional<PairingClient::Code> pairCode_;
    bool pairFailed_ = false;
    bool pairOffline_ = false;
    std::optional<CapacityStrain> capacityStrain_;
    std::optional<UpdateFeed> update_;
    UpdateCheck updateCheck_ = UpdateCheck::idle;
    std::optional<std::string> settingsSaveError_;
    bool settingsUnsaved_ = false;
    SettingsRetry settingsRetry_{[this] { return save({}); }};
    std::optional<std::string> assistModelChoice_;

    // Work started while the state was built; each is stopped and waited for when the state goes.
    Task<void> voiceDownload_;
    Task<void> retiredRemoval_;
    Task<void> keyringRead_;
    Task<void> watermarkDownload_;
    Task<void> speechDetectorDownload_;
    // The update feed fetches; a background and a manual one may run side by side.
    std::vector<Task<void>> updateFetches_;
    // Last, so that its jobs end while everything they use is still there.
    std::unique_ptr<ModelJobs> modelJobs_;
};

}  // namespace tolvex
