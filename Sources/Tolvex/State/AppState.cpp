#include "State/AppState.hpp"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "App/AppData.hpp"
#include "App/AppInfo.hpp"
#include "App/AppPaths.hpp"
#include "App/BuildKind.hpp"
#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "Concurrency/DroppedTasks.hpp"
#include "Files/AtomicFile.hpp"
#include "Interpreter/InterpreterModels.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "Settings/KeychainSecrets.hpp"
#include "Settings/MemorySecrets.hpp"
#include "State/AccountSession.hpp"
#include "State/CapacityOffer.hpp"
#include "State/ModelJobs.hpp"
#include "State/StatusRelay.hpp"
#include "State/WindowDefaults.hpp"

namespace tolvex {

namespace {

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

std::string AppState::serviceURL() {
    return DebugEnvironment::value("TOLVEX_SERVICE_URL").value_or(std::string(AppInfo::activationURL));
}

AppState::AppState(AppEnvironment environment) : AppState(std::move(environment), {}) {}

AppState::AppState(AppEnvironment environment, const ModelsState::Maker& makeModels)
    : environment_(std::move(environment)),
      main_(MainQueue::shared()),
      shared_(environment_.shared ? *environment_.shared : readShared(SharedData::resourceFile())),
      workspace_(environment_.defaults.value_or(AppData::defaultsFile("tolvex"))) {
    const auto& support = environment_.support;
    removeLeftoverTemporaries(support);  // what writes cut short by a killed run left behind
    Clock& clock = environment_.clock ? *environment_.clock : Clock::real();
    auto history = std::make_unique<HistoryStore>(support, clock);
    const auto sessionsDir = DebugEnvironment::value("TOLVEX_SESSIONS_DIR");
    auto sessions =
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
    auto store = std::make_unique<SettingsStore>(
        support / "config.json", shared_.defaultSettings().get<SettingsMap>(), apiKeys, seal,
        keyringLater ? SettingsStore::Keyring::later : SettingsStore::Keyring::atLoad);
    if (auto overrides = SettingsStore::environmentOverrides(BuildKind::development()))
        store->overrideForDebugging(std::move(*overrides));
    ui_ = std::make_unique<InterfaceState>(shared_, *store, environment_.services);
    settings_ = std::make_unique<SettingsState>(std::move(store), ui_->t(), [this] { models_->clearAssistError(); });
    // A self-check run shows the app as it is and stores nothing of what it does there.
    if (set("TOLVEX_SNAPSHOT")) {
        settings_->store().keepInMemory();
        history->keepInMemory();
        WindowDefaults::keepInMemory(environment_.defaults.value_or(AppData::defaultsFile("tolvex")));
    }
    records_ = std::make_unique<RecordsState>(std::move(history), std::move(sessions), settings_->store(), clock,
                                              [this] { return settings_->historyDays(); });
    updates_ = std::make_unique<UpdatesState>(settings_->store(), environment_.services, main_);
    account_ = std::make_unique<AccountState>(
        AccountState::Parts{.state = *this,
                            .releaseSecrets = secretStore(std::string(KeychainSecrets::releaseService)),
                            .accountSecrets = secretStore(std::string(KeychainSecrets::accountService)),
                            .support = support,
                            .sendRelease = environment_.services.sendRelease,
                            .service = serviceURL,
                            .clock = clock,
                            .main = main_});

    if (environment_.mirrorMemory) ModelMirror::shared().keepIn(*environment_.mirrorMemory);
    const ModelsState::Parts modelParts{environment_, shared_, settings_->store(), main_};
    models_ = makeModels ? makeModels(modelParts) : std::make_unique<ModelsState>(modelParts);

    models_->statusRelay()->setTarget(models_.get());
    const bool snapshot = set("TOLVEX_SNAPSHOT");
    if (!snapshot) migrate(environment_.backgroundWork);
    models_->diagnostics().state = this;
    models_->readLocalStatus();
    if (!snapshot && environment_.backgroundWork) {
        models_->removeRetired(environment_.keychain ? secretStore(std::string(KeychainSecrets::retiredEngineService))
                                                     : nullptr);
    }
    if (keyringLater) {
        keyringRead_ = Task<void>::spawn([settings = &settings_->store(), main = main_, self = QPointer(this)] {
            if (!settings->readKeyring()) return;
            main->post([self] {
                if (self) self->settings_->setVersion(self->settings_->version() + 1);
            });
        });
    }
    models_->readSpeechStatus(environment_.backgroundWork);
}

// Work that pages and panels let go of may still be using the translator, the settings and the models: it has been
// asked to stop, and is waited for before they go. Work that does not stop in time is left to end on its own.
AppState::~AppState() {
    // The account's calls go first, so that the wait below covers them too.
    account_.reset();
    droppedTasks::waitForAll(std::chrono::seconds(5));
}

std::shared_ptr<SecretStorage> AppState::secretStore(const std::optional<std::string>& service) const {
    if (!environment_.keychain) return nullptr;
    if (environment_.secrets) return (*environment_.secrets)(service);
    return std::make_shared<KeychainSecrets>(service.value_or(std::string(KeychainSecrets::apiKeysService)));
}

void AppState::finishAccountSignIn(const std::string& url) { account_->session().finishAccountSignIn(url); }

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
        if (supported.contains(settings_->store().text(setting))) continue;
        const auto fallback = defaults.find(setting.key);
        patch[std::string(setting.key)] = fallback != defaults.end() ? *fallback : nlohmann::json("ru");
    }
    for (const auto& setting :
         {SettingsKeys::sourceLanguage, SettingsKeys::dictationLanguage, SettingsKeys::interpreterSourceLang}) {
        const auto code = settings_->store().text(setting);
        if (code != "auto" && !supported.contains(code)) patch[std::string(setting.key)] = "auto";
    }
    const auto extra = settings_->store().list(SettingsKeys::dictationExtraLanguages);
    std::vector<std::string> kept;
    for (const auto& entry : extra)
        if (supported.contains(entry)) kept.push_back(entry);
    if (kept.size() != extra.size()) patch["dictationExtraLanguages"] = kept;
    if (patch.empty()) return;
    try {
        settings_->store().save(patch);
    } catch (const std::exception&) {
        // Tried again at the next start.
    }
}

void AppState::dropLlmApi() {
    SettingsMap patch;
    const std::string provider = settings_->store().text(SettingsKeys::apiProvider);
    const bool ownCloud = provider == "cloud" && settings_->store().text(SettingsKeys::activeCloudPreset) == "tolvex";
    if (provider != "local" && !ownCloud) {
        patch["apiProvider"] = "local";
        patch["activeCloudPreset"] = "tolvex";
    }
    const std::string ownPreset = std::string(cloudPresetPrefix) + "tolvex";
    for (const auto& setting :
         {SettingsKeys::assistProvider, SettingsKeys::dictationProvider, SettingsKeys::interpreterProvider}) {
        const std::string key(setting.key);
        const std::string value = settings_->store().text(setting);
        if (value.empty() || value == "default" || value == "local" || value == "cloud" || value == ownPreset) continue;
        patch[key] = "default";
    }
    if (!patch.empty()) settings_->save(patch);
}

void AppState::draftOffOnce() {
    if (settings_->store().flag(SettingsKeys::interpreterDraftOffApplied)) return;
    settings_->save({{"interpreterShowDraft", false}, {"interpreterDraftOffApplied", true}});
}

void AppState::extraVoiceOffOnce(bool downloads) {
    if (settings_->store().flag(SettingsKeys::interpreterExtraVoiceOffApplied)) return;
    const bool wasCloud = settings_->store().text(SettingsKeys::interpreterTtsProvider) == "cloud";
    settings_->save({{"interpreterTtsProvider", "local"}, {"interpreterExtraVoiceOffApplied", true}});
    if (downloads && wasCloud && settings_->store().flag(SettingsKeys::welcomeDone) &&
        !models_->supertonicModels().isInstalled())
        models_->downloadVoice();
}

void AppState::moveVoiceDeviceOnce() {
    const auto moved = ModelDevicePolicy::migrate(
        [this](std::string_view key) { return settings_->store().isStored(key); }, settings_->store().all());
    if (moved.empty()) return;
    SettingsMap patch;
    for (const auto& [key, value] : moved) patch[key] = value;
    settings_->save(patch);
}

void AppState::oneInterpreterChoiceOnce() {
    const auto patch = InterpreterModels::migrate(settings_->store().all());
    if (!patch.empty()) settings_->save(patch);
}

}  // namespace tolvex
