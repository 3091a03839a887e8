#include "State/AppState.hpp"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "App/AppData.hpp"
#include "App/AppInfo.hpp"
#include "App/AppPaths.hpp"
#include "App/BuildKind.hpp"
#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "Books/BookTexts.hpp"
#include "Cloud/CloudAccess.hpp"
#include "Concurrency/DroppedTasks.hpp"
#include "Files/AtomicFile.hpp"
#include "Interpreter/InterpreterModels.hpp"
#include "Kit/Popups/APopupList.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Kit/Text/TextCap.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "Localization/FileFailures.hpp"
#include "Localization/InstalledLocalizer.hpp"
#include "Localization/NumberFormatter.hpp"
#include "Localization/UILanguage.hpp"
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

std::vector<Language> languagesOf(const SharedData& shared) {
    const auto presets = shared.presets();
    const auto list = presets.find("SUPPORTED_LANGUAGES");
    if (list == presets.end() || !list->is_array()) return {};
    std::vector<Language> languages;
    for (const auto& entry : *list) {
        if (!entry.is_object()) return {};
        Language language;
        for (auto [key, field] :
             {std::pair{"code", &language.code}, {"name", &language.name}, {"flag", &language.flag}}) {
            const auto value = entry.find(key);
            if (value == entry.end()) continue;
            if (!value->is_string()) return {};
            *field = value->get<std::string>();
        }
        languages.push_back(std::move(language));
    }
    return languages;
}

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

void AppState::openURL(const std::string& url) { environment_.services.open(url); }

AppState::AppState(AppEnvironment environment) : AppState(std::move(environment), {}) {}

AppState::AppState(AppEnvironment environment, const ModelsState::Maker& makeModels)
    : environment_(std::move(environment)),
      main_(MainQueue::shared()),
      shared_(environment_.shared ? *environment_.shared : readShared(SharedData::resourceFile())),
      workspace_(environment_.defaults.value_or(AppData::defaultsFile("tolvex"))),
      t_(shared_.textTables(), UILanguage::en) {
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
    settings_ = std::make_unique<SettingsStore>(
        support / "config.json", shared_.defaultSettings().get<SettingsMap>(), apiKeys, seal,
        keyringLater ? SettingsStore::Keyring::later : SettingsStore::Keyring::atLoad);
    if (auto overrides = SettingsStore::environmentOverrides(BuildKind::development()))
        settings_->overrideForDebugging(std::move(*overrides));
    // A self-check run shows the app as it is and stores nothing of what it does there.
    if (set("TOLVEX_SNAPSHOT")) {
        settings_->keepInMemory();
        history->keepInMemory();
        WindowDefaults::keepInMemory(environment_.defaults.value_or(AppData::defaultsFile("tolvex")));
    }
    records_ = std::make_unique<RecordsState>(std::move(history), std::move(sessions), *settings_, clock,
                                              [this] { return historyDays(); });
    updates_ = std::make_unique<UpdatesState>(*settings_, environment_.services, main_);
    pendingReleases_ = std::make_shared<PendingReleases>(secretStore(std::string(KeychainSecrets::releaseService)),
                                                         support / "pending-release.json");
    accountStore_ = std::make_shared<AccountStore>(secretStore(std::string(KeychainSecrets::accountService)),
                                                   support / "account.json", serviceURL());
    releaseOutbox_ =
        std::make_unique<ReleaseOutbox>(pendingReleases_, environment_.services.sendRelease, serviceURL, clock, main_);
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
    const ModelsState::Parts modelParts{environment_, shared_, *settings_, main_};
    models_ = makeModels ? makeModels(modelParts) : std::make_unique<ModelsState>(modelParts);
    languages_ = languagesOf(shared_);
    t_.setLocale(UILanguages::resolve(uiLanguageSetting(*settings_), UILanguages::systemPreferred()));
    APopupList::setSearchPrompt(t_("ws.search"));
    TextCap::setTexts(&t_);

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
        keyringRead_ = Task<void>::spawn([settings = settings_.get(), main = main_, self = QPointer(this)] {
            if (!settings->readKeyring()) return;
            main->post([self] {
                if (self) self->setSettingsVersion(self->settingsVersion() + 1);
            });
        });
    }
    models_->readSpeechStatus(environment_.backgroundWork);
}

// Work that pages and panels let go of may still be using the translator, the settings and the models: it has been
// asked to stop, and is waited for before they go. Work that does not stop in time is left to end on its own.
AppState::~AppState() {
    TextCap::forgetTexts(&t_);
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

void AppState::setSettingsVersion(std::int64_t version) {
    assign(settingsVersion_, version, &AppState::settingsVersionChanged);
    checkAssistModelChoice();
}

void AppState::setSkin(Skin skin) { assign(skin_, skin, &AppState::skinChanged); }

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
        problem = t_("settings.keysKept", {{"names", kept.listed()}});
    } catch (const std::exception& error) {
        written = false;
        debugLog(
            "AppState", [&] { return std::string("settings not saved: ") + error.what(); }, true);
        problem = t_("settings.notSaved", {{"reason", settingsFailure(error, t_)}});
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
    models_->clearAssistError();
}

// --- Helpers ---

std::optional<std::string> AppState::uiLanguageSetting(const SettingsStore& settings) {
    if (auto forced = DebugEnvironment::value("TOLVEX_UI_LANGUAGE")) return forced;
    return settings.text(SettingsKeys::uiLanguage);
}

void AppState::reloadLocale() {
    t_.setLocale(UILanguages::resolve(uiLanguageSetting(*settings_), UILanguages::systemPreferred()));
    Q_EMIT tChanged();
    InstalledLocalizer::set(t_);
    BookTexts::setInterfaceWords(
        [t = t_](std::string_view key, const TextParams& params) -> std::optional<std::string> {
            if (!t.has(key)) return std::nullopt;
            return t(key, params);
        });
    APopupList::setSearchPrompt(t_("ws.search"));
    Q_EMIT ThemeHub::shared().localeChanged();
    if (!set("TOLVEX_UI_LANGUAGE")) environment_.services.applyUILanguage(settings_->text(SettingsKeys::uiLanguage));
}

void AppState::applyTheme() {
    const std::string theme = settings_->text(SettingsKeys::theme);
    environment_.services.setAppearance(theme == "light"  ? std::optional(Appearance::light)
                                        : theme == "dark" ? std::optional(Appearance::dark)
                                                          : std::nullopt);
    const Skin skin = Skins::from(settings_->text(SettingsKeys::uiSkin));
    if (Skins::current() == skin && skin_ == skin) return;
    Skins::setCurrent(skin);
    setSkin(skin);
    SkinWindows::restyleAll();
}

TranslationStyle AppState::activeStyle() const {
    return TranslationStyles::fromRawValue(settings_->text(SettingsKeys::activeStyle))
        .value_or(TranslationStyle::formal);
}

TranslationStyle AppState::grammarStyle() const {
    return TranslationStyles::fromRawValue(settings_->text(SettingsKeys::grammarStyle))
        .value_or(TranslationStyle::direct);
}

std::string AppState::targetLanguage() const { return settings().text(SettingsKeys::targetLanguage); }

std::string AppState::decimal(double value, int minimumFractionDigits, int maximumFractionDigits) const {
    NumberFormatter formatter(tag(t_.locale()), NumberFormatter::Style::plain);
    formatter.fractionDigits(minimumFractionDigits, maximumFractionDigits);
    if (auto formatted = formatter.format(value)) return *formatted;
    return nlohmann::json(value).dump();
}

std::string AppState::format(std::uint64_t bytes) const {
    if (bytes > 999'999'999) {
        NumberFormatter formatter(tag(t_.locale()), NumberFormatter::Style::plain);
        formatter.fractionDigits(0, 1);
        return t_("tray.gb", {{"n", formatter.format(static_cast<double>(bytes) / 1e9).value_or("")}});
    }
    return t_("voice.mb", {{"n", std::to_string(std::llround(static_cast<double>(bytes) / 1e6))}});
}

int AppState::historyDays() const {
    // While the default stands in for a choice lost with an unreadable settings file, nothing is pruned that the
    // user may have chosen to keep.
    if (settings_->provisional(SettingsKeys::historyDays.key)) return static_cast<int>(SettingsKeys::historyDays.upper);
    return static_cast<int>(settings_->integer(SettingsKeys::historyDays));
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
    for (const auto& language : languages_) supported.insert(language.code);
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
    if (downloads && wasCloud && settings_->flag(SettingsKeys::welcomeDone) &&
        !models_->supertonicModels().isInstalled())
        models_->downloadVoice();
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
