#include "State/AppState.hpp"

#include <QApplication>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "App/AppData.hpp"
#include "App/AppInfo.hpp"
#include "App/AppPaths.hpp"
#include "App/BuildKind.hpp"
#include "App/CpuArchitecture.hpp"
#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "Cloud/CloudAccess.hpp"
#include "Concurrency/DroppedTasks.hpp"
#include "Files/AtomicFile.hpp"
#include "Interpreter/InterpreterModels.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "Localization/FileFailures.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "Settings/KeychainSecrets.hpp"
#include "Settings/MemorySecrets.hpp"
#include "State/AccountSession.hpp"
#include "State/CapacityOffer.hpp"
#include "State/ModelJobs.hpp"
#include "State/PhonePairing.hpp"
#include "State/ReleaseOutbox.hpp"
#include "State/StatusRelay.hpp"
#include "State/WindowDefaults.hpp"

namespace tolvex {

namespace {

// The session of an account that TOLVEX_ACCOUNT makes up: never a credential of the service.
constexpr std::string_view debugAccountSession = "debug-account-session";

bool set(std::string_view name) { return DebugEnvironment::value(name).has_value(); }

}  // namespace

SharedData AppState::readShared(const std::filesystem::path& file) {
    try {
        return SharedData(file);
    } catch (const std::exception& error) {
        const std::string message =
            "shared.json is missing from the app or cannot be read: " + file.string() + " (" + error.what() + ")";
        debugLog(
            "AppState", [&] { return message; }, true);
        std::fprintf(stderr, "%s\n", message.c_str());
        std::abort();
    }
}

std::string AppState::buildSite() {
    return DebugEnvironment::value("TOLVEX_SITE_URL").value_or(std::string(AppInfo::website));
}

std::string AppState::appVersion() { return TOLVEX_VERSION; }

std::string AppState::serviceURL() {
    return DebugEnvironment::value("TOLVEX_SERVICE_URL").value_or(std::string(AppInfo::activationURL));
}

std::function<std::unique_ptr<VoicegenServer>(bool markOnly)> AppState::voiceServers() const {
    auto hooks = VoicegenHooks::standard();
    if (environment_.clock) hooks.clock = environment_.clock;
    return [dir = modelsDir_, hooks = std::move(hooks)](bool markOnly) {
        return std::make_unique<VoicegenServer>(dir / Supertonic::modelId, dir / "supertonic-3-coreml-cache", markOnly,
                                                LocalCapacity::shared(), hooks);
    };
}

AppState::AppState(AppEnvironment environment)
    : environment_(std::move(environment)),
      main_(MainQueue::shared()),
      modelsDir_(environment_.models.value_or(ModelPaths::models())),
      shared_(environment_.shared ? *environment_.shared : readShared(SharedData::resourceFile())),
      workspace_(environment_.defaults.value_or(AppData::defaultsFile("tolvex"))) {
    // The mark-only voice client; its folders, like every voice folder, lie in the one models folder.
    const auto voiceServer = voiceServers();
    voiceMarker_ = voiceServer(true);
    const auto& support = environment_.support;
    removeLeftoverTemporaries(support);  // what writes cut short by a killed run left behind
    history_ = std::make_unique<HistoryStore>(support, clock());
    const auto sessionsDir = DebugEnvironment::value("TOLVEX_SESSIONS_DIR");
    sessions_ =
        std::make_unique<InterpreterSessionStore>(environment_.sessions ? *environment_.sessions
                                                  : sessionsDir         ? std::filesystem::path(*sessionsDir)
                                                                : ModelPaths::dataRoot() / "interpreter-sessions");
    // The settings store needs both of its stores: without the keyring they keep the secrets in memory.
    auto apiKeys = environment_.keychain ? secretStore(std::nullopt) : std::make_shared<MemorySecrets>();
    auto seal = environment_.keychain ? secretStore(std::string(KeychainSecrets::settingsService))
                                      : std::make_shared<MemorySecrets>();
    // The keyring may take seconds to answer or to start: the app reads its part of the settings on a worker, off the
    // way to the first window.
    const bool keyringLater = environment_.keychain && environment_.backgroundWork;
    settings_ = std::make_unique<SettingsStore>(
        support / "config.json", shared_.defaultSettings().get<SettingsMap>(), apiKeys, seal,
        keyringLater ? SettingsStore::Keyring::later : SettingsStore::Keyring::atLoad);
    if (auto overrides = SettingsStore::environmentOverrides(BuildKind::development()))
        settings_->overrideForDebugging(std::move(*overrides));
    // A self-check run shows the app as it is and stores nothing of what it does there.
    if (set("TOLVEX_SNAPSHOT")) {
        settings_->keepInMemory();
        history_->keepInMemory();
        WindowDefaults::keepInMemory(environment_.defaults.value_or(AppData::defaultsFile("tolvex")));
    }
    ui_ = std::make_unique<InterfaceState>(shared_, *settings_, environment_.services);
    pendingReleases_ = std::make_shared<PendingReleases>(secretStore(std::string(KeychainSecrets::releaseService)),
                                                         support / "pending-release.json");
    accountStore_ = std::make_shared<AccountStore>(secretStore(std::string(KeychainSecrets::accountService)),
                                                   support / "account.json", serviceURL());
    releaseOutbox_ = std::make_unique<ReleaseOutbox>(pendingReleases_, environment_.services.sendRelease, serviceURL,
                                                     clock(), main_);
    accountSession_ = std::make_unique<AccountSession>(*this, accountStore_, pendingReleases_, *releaseOutbox_);
    phonePairing_ = std::make_unique<PhonePairing>(*this, *accountSession_);
    fillAccountOperations();
    account_ = accountStore_->account();
    if (const auto debugAccount = DebugEnvironment::value("TOLVEX_ACCOUNT")) {
        account_.reset();
        if (!debugAccount->empty())
            account_ = AccountStore::Account{*debugAccount, std::string(debugAccountSession), std::nullopt};
    }
    shareCloudAccess();

    if (environment_.mirrorMemory) ModelMirror::shared().keepIn(*environment_.mirrorMemory);
    relay_ = std::make_shared<StatusRelay>(main_);
    localModels_ = std::make_unique<LocalLlmModelManager>(
        LocalLlmCatalog(shared_), modelsDir_ / "llm", HttpConfiguration{}, true,
        [relay = relay_](const LocalLlmStatus& status) { relay->send(status); },
        environment_.modelHub.value_or(std::string(ModelMirror::hubBase)), ModelMirror::shared(), clock());
    deviceSpeeds_ =
        std::make_unique<DeviceSpeedStore>(environment_.deviceSpeeds.value_or(support / DeviceSpeedStore::fileName));
    modelDevices_ = std::make_unique<ModelDeviceResolver>(
        *deviceSpeeds_,
        [settings = settings_.get()](ModelEngine engine) {
            return settings->text(ModelEngines::deviceSetting(engine));
        },
        environment_.architecture, environment_.gpuBackend);
    translator_ = std::make_unique<Translator>(shared_, *settings_, localModels_.get(),
                                               [devices = modelDevices_.get()](const LocalLlmModel& model) {
                                                   return devices->starting(ModelEngine::translation, model.id);
                                               });
    assist_ = std::make_unique<AssistEngine>(*translator_, environment_.clock ? *environment_.clock : Clock::real());
    ttsRates_ = SpeechVoices::rates(shared_);
    whisperModels_ = std::make_unique<WhisperModelManager>(
        shared_, modelsDir_ / "whisper",
        [relay = relay_](const WhisperModelStatus& status) { relay->sendWhisper(status); });
    supertonicModels_ = environment_.supertonicModels
                            ? environment_.supertonicModels(modelsDir_ / Supertonic::modelId)
                            : std::make_unique<SupertonicModelManager>(
                                  modelsDir_ / Supertonic::modelId, HttpConfiguration{},
                                  environment_.voiceFiles.value_or(Supertonic::files()),
                                  [relay = relay_](const SupertonicStatus& status) { relay->sendSupertonic(status); },
                                  environment_.modelHub.value_or(std::string(ModelMirror::hubBase)));
    supertonic_ = voiceServer(false);
    const auto voiceIdle = static_cast<int>(settings_->integer(SettingsKeys::supertonicIdleMinutes));
    main_->post([self = QPointer(this), voiceIdle] {
        if (self) self->supertonic_->setIdleMinutes(voiceIdle);
    });
    main_->post([self = QPointer(this)] {
        if (self) self->voiceMarker_->setIdleMinutes(1);
    });
    whisperPool_ = std::make_unique<WhisperServerPool>(
        [settings = settings_.get()] { return whisperIdleMinutes(*settings); },
        [devices = modelDevices_.get(), model = whisperModels_->model().name] {
            return devices->starting(ModelEngine::recognition, model) == EngineDevice::gpu;
        },
        WhisperServerPool::defaultFactory, Clock::real(), main_);
    diagnostics_ =
        std::make_unique<ModelDiagnostics>(*modelDevices_, environment_.clock ? *environment_.clock : Clock::real());
    diagnostics_->offersWindow = environment_.backgroundWork;
    modelJobs_ = std::make_unique<ModelJobs>(*this);

    relay_->setTarget(this);
    const bool snapshot = set("TOLVEX_SNAPSHOT");
    if (!snapshot) migrate(environment_.backgroundWork);
    diagnostics_->state = this;
    for (const auto& model : localModels_->catalog().models) localStatus_[model.id] = localModels_->status(model.id);
    if (!snapshot && environment_.backgroundWork) {
        retiredRemoval_ = Task<void>::spawn(
            [models = localModels_.get(), dir = modelsDir_, support = AppPaths::support(),
             keychain =
                 environment_.keychain ? secretStore(std::string(KeychainSecrets::retiredEngineService)) : nullptr] {
                models->removeRetired();
                RetiredEngine::remove(dir, support / "models", false, keychain.get());
            });
    }
    if (keyringLater) {
        keyringRead_ = Task<void>::spawn([settings = settings_.get(), main = main_, self = QPointer(this)] {
            if (!settings->readKeyring()) return;
            main->post([self] {
                if (self) self->setSettingsVersion(self->settingsVersion() + 1);
            });
        });
    }
    setWhisperStatus(whisperModels_->status());
    setSupertonicStatus(supertonicModels_->status());
    if (environment_.backgroundWork && supertonicModels_->onlyWatermarkMissing()) {
        main_->post([self = QPointer(this)] {
            if (self)
                self->watermarkDownload_ =
                    Task<void>::spawn([models = self->supertonicModels_.get()] { models->download(true); });
        });
    }
}

// Work that pages and panels let go of may still be using the translator, the settings and the models: it has been
// asked to stop, and is waited for before they go. Work that does not stop in time is left to end on its own.
AppState::~AppState() {
    // The account's calls go first, so that the wait below covers them too.
    phonePairing_.reset();
    accountSession_.reset();
    releaseOutbox_.reset();
    droppedTasks::waitForAll(std::chrono::seconds(5));
}

void AppState::fillAccountOperations() {
    accountOperations.signInWithAccount = [this] { accountSession_->signInWithAccount(); };
    accountOperations.cancelSignIn = [this] { accountSession_->cancelSignIn(); };
    accountOperations.openAccountPage = [this] { accountSession_->openAccountPage(); };
    accountOperations.signOutOfAccount = [this](std::function<void()> finished) {
        accountSession_->signOutOfAccount(std::move(finished));
    };
    accountOperations.pairWhileShown = [this](std::stop_token stop) { phonePairing_->pairWhileShown(std::move(stop)); };
    accountOperations.watchLink = [this](double every, std::stop_token stop) {
        phonePairing_->watchLink(every, std::move(stop));
    };
}

// --- Update checks ---

void AppState::checkForUpdates(bool manual, std::function<void()> then) {
    if (!manual && !settings_->flag(SettingsKeys::updateCheck)) {
        if (then) then();
        return;
    }
    if (manual) setUpdateCheck(UpdateCheck::checking);
    std::erase_if(updateFetches_, [](const Task<void>& fetch) { return fetch.done(); });
    updateFetches_.push_back(Task<void>::spawn([self = QPointer(this), main = main_, fetchFeed = services().fetchFeed,
                                                site = buildSite(), manual,
                                                then = std::move(then)](std::stop_token stop) {
        auto feed = fetchFeed(site + "/updates.json", site, stop);
        if (stop.stop_requested()) return;
        main->post([self, feed = std::move(feed), site, manual, then] {
            if (!self) return;
            std::optional<UpdateFeed> available;
            if (feed) {
                available =
                    Updates::available(*feed, appVersion(), Updates::runningSystem(), site, CpuArchitectures::build);
            }
            // A failed fetch forgets a release found before.
            self->setUpdate(available);
            if (manual) {
                self->setUpdateCheck(!feed        ? UpdateCheck::failed
                                     : !available ? UpdateCheck::upToDate
                                                  : UpdateCheck::idle);
            }
            if (then) then();
        });
    }));
}

bool AppState::fetchingUpdate() const {
    return std::ranges::any_of(updateFetches_, [](const Task<void>& fetch) { return !fetch.done(); });
}

void AppState::openUpdate() {
    if (!update_ || !Updates::isOwnDownload(update_->url, update_->version, buildSite())) return;
    if (!QUrl(QString::fromStdString(update_->url), QUrl::StrictMode).isValid()) return;
    environment_.services.open(update_->url);
}

std::shared_ptr<SecretStorage> AppState::secretStore(const std::optional<std::string>& service) const {
    if (!environment_.keychain) return nullptr;
    if (environment_.secrets) return (*environment_.secrets)(service);
    return std::make_shared<KeychainSecrets>(service.value_or(std::string(KeychainSecrets::apiKeysService)));
}

// --- Observed members ---

template <class T>
void AppState::assign(T& member, T value, void (AppState::*changed)()) {
    const bool same = member == value;
    member = std::move(value);
    if (!same) Q_EMIT(this->*changed)();
}

void AppState::setLocalStatus(std::map<std::string, LocalLlmStatus> statuses) {
    assign(localStatus_, std::move(statuses), &AppState::localStatusChanged);
}

void AppState::setWhisperStatus(const WhisperModelStatus& status) {
    assign(whisperStatus_, status, &AppState::whisperStatusChanged);
}

void AppState::setSupertonicStatus(const SupertonicStatus& status) {
    assign(supertonicStatus_, status, &AppState::supertonicStatusChanged);
}

void AppState::setDictation(DictationService* service) {
    dictation_ = service;
    Q_EMIT dictationChanged();
}

void AppState::setInterpreter(InterpreterService* service) {
    interpreter_ = service;
    Q_EMIT interpreterChanged();
}

void AppState::setInterpreterWindow(InterpreterWindowController* controller) {
    assign(interpreterWindow_, controller, &AppState::interpreterWindowChanged);
}

void AppState::setInlineAssist(InlineAssistService* service) {
    inlineAssist_ = service;
    Q_EMIT inlineAssistChanged();
}

void AppState::setHistoryVersion(std::int64_t version) {
    assign(historyVersion_, version, &AppState::historyVersionChanged);
}

void AppState::setSessionsVersion(std::int64_t version) {
    assign(sessionsVersion_, version, &AppState::sessionsVersionChanged);
}

void AppState::setSettingsVersion(std::int64_t version) {
    assign(settingsVersion_, version, &AppState::settingsVersionChanged);
    checkAssistModelChoice();
}

void AppState::setDictated(Dictated dictated) { assign(dictated_, std::move(dictated), &AppState::dictatedChanged); }

void AppState::setAccount(std::optional<AccountStore::Account> account) {
    if (account == account_) return;
    account_ = std::move(account);
    // The holder changes before anyone hears of the account, so what they start at once already uses it.
    shareCloudAccess();
    Q_EMIT accountChanged();
}

// Every cloud request takes its address and credential from the process-wide holder, so it follows the signed-in
// account: the model interface lies under the account's service, and the account's session is its credential. A
// session that stays in a keychain that cannot be read now is none.
void AppState::shareCloudAccess() const {
    std::optional<std::string> pass;
    if (account_ && !account_->session.empty() && account_->session != AccountStore::inKeychain)
        pass = account_->session;
    CloudAccess::set(account_ && account_->service ? *account_->service : serviceURL(), pass);
}

void AppState::setAccountResult(std::optional<AccountResult> result) {
    assign(accountResult_, std::move(result), &AppState::accountResultChanged);
}

void AppState::setPairCode(std::optional<PairingClient::Code> code) {
    assign(pairCode_, std::move(code), &AppState::pairCodeChanged);
}

void AppState::setPairFailed(bool failed, bool offline) {
    offline = failed && offline;
    if (pairFailed_ == failed && pairOffline_ == offline) return;
    pairFailed_ = failed;
    pairOffline_ = offline;
    Q_EMIT pairFailedChanged();
}

void AppState::setCapacityStrain(std::optional<CapacityStrain> strain) {
    assign(capacityStrain_, strain, &AppState::capacityStrainChanged);
}

void AppState::setUpdate(std::optional<UpdateFeed> update) {
    assign(update_, std::move(update), &AppState::updateChanged);
}

void AppState::setUpdateCheck(UpdateCheck check) { assign(updateCheck_, check, &AppState::updateCheckChanged); }

void AppState::setSettingsSaveError(std::optional<std::string> error, bool unsaved) {
    if (unsaved == settingsUnsaved_) {
        assign(settingsSaveError_, std::move(error), &AppState::settingsSaveErrorChanged);
        return;
    }
    settingsUnsaved_ = unsaved;
    settingsSaveError_ = std::move(error);
    Q_EMIT settingsSaveErrorChanged();
}

// --- Saving ---

namespace {

// Why config.json could not be written, in the user's words: the file system's words and the file's path are for
// the log only.
std::string settingsFailure(const std::exception& error, const Localizer& t) {
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    const auto named = system ? FileFailures::named(system->code(), t) : std::nullopt;
    return named.value_or(t("settings.reason.other"));
}

}  // namespace

bool AppState::save(const SettingsMap& changes) {
    bool written = true;
    std::optional<std::string> problem;
    try {
        settings_->save(changes);
    } catch (const SettingsStore::KeysKept& kept) {
        // config.json was written; only API keys that could not be deleted stay as they were, and the user must know.
        debugLog(
            "AppState", [&] { return std::string(kept.what()); }, true);
        problem = ui_->t()("settings.keysKept", {{"names", kept.listed()}});
    } catch (const std::exception& error) {
        written = false;
        debugLog(
            "AppState", [&] { return std::string("settings not saved: ") + error.what(); }, true);
        problem = ui_->t()("settings.notSaved", {{"reason", settingsFailure(error, ui_->t())}});
    }
    if (written)
        settingsRetry_.succeeded();
    else
        settingsRetry_.failed();
    setSettingsSaveError(std::move(problem), !written);
    setSettingsVersion(settingsVersion_ + 1);
    return written;
}

void AppState::checkAssistModelChoice() {
    auto choice = AssistEngine::modelChoice(settings_->all());
    if (assistModelChoice_ == choice) return;
    assistModelChoice_ = std::move(choice);
    clearAssistError();
}

void AppState::clearAssistError() { assist_->clearError(); }

// --- Reports ---

void AppState::localModelReported(const LocalLlmStatus& status) {
    const auto earlier = localStatus_.find(status.modelId);
    const bool known = earlier != localStatus_.end();
    if (status.installed && known && !earlier->second.installed) {
        const auto& chosen = localModels_->catalog().model(settings_->text(SettingsKeys::localLlmModel));
        if (chosen.id == status.modelId) clearAssistError();
    }
    if (!status.outdated && known && earlier->second.outdated)
        deviceSpeeds_->forget(ModelEngine::translation, status.modelId);
    localStatus_[status.modelId] = status;
    Q_EMIT localStatusChanged();
}

// The handler never touches the state on the reporting thread: it only copies the guard, which the main thread reads.
void AppState::watchCapacity(LocalCapacity& capacity) {
    capacity.setOnStrain([self = QPointer(this), main = main_](const CapacityStrain& strain) {
        const std::string text = CapacityOffer::line(strain);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        main->post([self, strain] {
            if (self) self->setCapacityStrain(strain);
        });
    });
}

// --- Helpers ---

TranslationStyle AppState::activeStyle() const {
    return TranslationStyles::fromRawValue(settings_->text(SettingsKeys::activeStyle))
        .value_or(TranslationStyle::formal);
}

TranslationStyle AppState::grammarStyle() const {
    return TranslationStyles::fromRawValue(settings_->text(SettingsKeys::grammarStyle))
        .value_or(TranslationStyle::direct);
}

std::string AppState::targetLanguage() const { return settings().text(SettingsKeys::targetLanguage); }

bool AppState::translationOnGpu() const {
    const auto& model = localModels_->catalog().model(settings_->text(SettingsKeys::localLlmModel));
    return modelDevices_->choice(ModelEngine::translation, model.id).device == EngineDevice::gpu;
}

int AppState::historyDays() const {
    // While the default stands in for a choice lost with an unreadable settings file, nothing is pruned that the
    // user may have chosen to keep.
    if (settings_->provisional(SettingsKeys::historyDays.key)) return static_cast<int>(SettingsKeys::historyDays.upper);
    return static_cast<int>(settings_->integer(SettingsKeys::historyDays));
}

void AppState::mainWindowLevel(bool floating) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The window's own flag would hide it; its platform window takes the hint live.
        if (window->objectName() == "MainWindow" && window->windowHandle())
            window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, floating);
    }
}

std::optional<HistoryStore::Added> AppState::remember(HistoryEntry entry) {
    bool stored = false;
    if (entry.kind == HistoryEntry::Kind::dictation)
        stored = settings().flag(SettingsKeys::historyDictations);
    else if (entry.place == "main")
        stored = settings().flag(SettingsKeys::historyEnabled);
    else
        stored = settings().flag(SettingsKeys::historyOtherApps);
    if (!stored) return std::nullopt;
    const auto added = history_->add(std::move(entry), historyDays());
    setHistoryVersion(historyVersion_ + 1);
    return added;
}

void AppState::finishAccountSignIn(const std::string& url) { accountSession_->finishAccountSignIn(url); }

// --- Migrations ---

void AppState::migrate(bool downloads) {
    dropRemovedLanguages();
    dropLlmApi();
    draftOffOnce();
    extraVoiceOffOnce(downloads);
    moveVoiceDeviceOnce();
    oneInterpreterChoiceOnce();
}

void AppState::dropRemovedLanguages() {
    std::set<std::string> supported;
    for (const auto& language : ui_->languages()) supported.insert(language.code);
    const auto defaults = shared_.defaultSettings();
    SettingsMap patch;
    for (const auto& setting : {SettingsKeys::targetLanguage, SettingsKeys::interpreterTargetLang}) {
        if (supported.contains(settings_->text(setting))) continue;
        const auto fallback = defaults.find(setting.key);
        patch[std::string(setting.key)] = fallback != defaults.end() ? *fallback : nlohmann::json("ru");
    }
    for (const auto& setting :
         {SettingsKeys::sourceLanguage, SettingsKeys::dictationLanguage, SettingsKeys::interpreterSourceLang}) {
        const auto code = settings_->text(setting);
        if (code != "auto" && !supported.contains(code)) patch[std::string(setting.key)] = "auto";
    }
    const auto extra = settings_->list(SettingsKeys::dictationExtraLanguages);
    std::vector<std::string> kept;
    for (const auto& entry : extra)
        if (supported.contains(entry)) kept.push_back(entry);
    if (kept.size() != extra.size()) patch["dictationExtraLanguages"] = kept;
    if (patch.empty()) return;
    try {
        settings_->save(patch);
    } catch (const std::exception&) {
        // Tried again at the next start.
    }
}

void AppState::dropLlmApi() {
    SettingsMap patch;
    const std::string provider = settings_->text(SettingsKeys::apiProvider);
    const bool ownCloud = provider == "cloud" && settings_->text(SettingsKeys::activeCloudPreset) == "tolvex";
    if (provider != "local" && !ownCloud) {
        patch["apiProvider"] = "local";
        patch["activeCloudPreset"] = "tolvex";
    }
    const std::string ownPreset = std::string(cloudPresetPrefix) + "tolvex";
    for (const auto& setting :
         {SettingsKeys::assistProvider, SettingsKeys::dictationProvider, SettingsKeys::interpreterProvider}) {
        const std::string key(setting.key);
        const std::string value = settings_->text(setting);
        if (value.empty() || value == "default" || value == "local" || value == "cloud" || value == ownPreset) continue;
        patch[key] = "default";
    }
    if (!patch.empty()) save(patch);
}

void AppState::draftOffOnce() {
    if (settings_->flag(SettingsKeys::interpreterDraftOffApplied)) return;
    save({{"interpreterShowDraft", false}, {"interpreterDraftOffApplied", true}});
}

void AppState::extraVoiceOffOnce(bool downloads) {
    if (settings_->flag(SettingsKeys::interpreterExtraVoiceOffApplied)) return;
    const bool wasCloud = settings_->text(SettingsKeys::interpreterTtsProvider) == "cloud";
    save({{"interpreterTtsProvider", "local"}, {"interpreterExtraVoiceOffApplied", true}});
    if (downloads && wasCloud && settings_->flag(SettingsKeys::welcomeDone) && !supertonicModels_->isInstalled())
        voiceDownload_ = Task<void>::spawn([models = supertonicModels_.get()] { models->download(false); });
}

void AppState::moveVoiceDeviceOnce() {
    const auto moved =
        ModelDevicePolicy::migrate([this](std::string_view key) { return settings_->isStored(key); }, settings_->all());
    if (moved.empty()) return;
    SettingsMap patch;
    for (const auto& [key, value] : moved) patch[key] = value;
    save(patch);
}

void AppState::oneInterpreterChoiceOnce() {
    const auto patch = InterpreterModels::migrate(settings_->all());
    if (!patch.empty()) save(patch);
}

}  // namespace tolvex
