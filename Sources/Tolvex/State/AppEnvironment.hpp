#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Cloud/AccountClient.hpp"
#include "Cloud/AccountGrant.hpp"
#include "Cloud/AccountStore.hpp"
#include "Cloud/PairingClient.hpp"
#include "Cloud/PendingReleases.hpp"
#include "Cloud/Updates.hpp"
#include "Concurrency/Clock.hpp"
#include "Kit/Style/Appearance.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "Settings/SecretStorage.hpp"
#include "Settings/SharedData.hpp"
#include "SpeechOutput/Supertonic.hpp"

namespace tolvex {

// Every call the app state makes to the platform or the network on its behalf, each replaceable: a record built
// from its defaults does the real work, and a substitute names only the members it replaces. The members marked
// "main thread" are called there; the others block their caller until the answer, with `stop` cancelling.
// `version` is the app's version and `service` the account service base address.
struct AppServices {
    // Main thread: whether the app is the active one.
    std::function<bool()> appIsActive = liveAppIsActive;
    // Main thread: opens the address in the desktop's handler; false when no handler could be started for it.
    std::function<bool(const std::string& url)> open = liveOpen;
    // Main thread: opens a web page in the browser and tells `opened`, later on the main thread, whether a browser
    // took it; false also when the desktop's opener ran but found no browser.
    std::function<void(const std::string& url, std::function<void(bool opened)> opened)> openInBrowser =
        liveOpenInBrowser;
    // The readable name of this machine.
    std::function<std::string()> deviceLabel = liveDeviceLabel;
    // Hands the stored interface-language choice (none: the system's) to the toolkit.
    std::function<void(const std::optional<std::string>& language)> applyUILanguage = liveApplyUILanguage;
    // Main thread: the app's appearance; none follows the system.
    std::function<void(std::optional<Appearance> appearance)> setAppearance = liveSetAppearance;

    // The account and pairing calls; all but pairLinked send this machine's fingerprint as the device.
    std::function<AccountClient::Exchanged(const std::string& code, const std::string& verifier,
                                           const std::string& version, const std::string& service,
                                           std::stop_token stop)>
        accountExchange = liveAccountExchange;
    std::function<AccountRefresh(const std::string& session, const std::string& version, const std::string& service,
                                 std::stop_token stop)>
        accountGrants = liveAccountGrants;
    std::function<PairingClient::Started(const std::string& service, std::stop_token stop)> pairStart = livePairStart;
    std::function<PairingClient::Polled(const std::string& code, const std::string& version, const std::string& service,
                                        std::stop_token stop)>
        pairPoll = livePairPoll;
    std::function<PairingClient::Link(const std::string& session, const std::string& service, std::stop_token stop)>
        pairLinked = livePairLinked;
    std::function<ReleaseAnswer(const std::string& session, const std::string& service, std::stop_token stop)>
        accountSignOut = liveAccountSignOut;
    // A sign-out waiting in the outbox, sent without a device.
    std::function<ReleaseAnswer(const ReleaseRequest& request, std::stop_token stop)> sendRelease = liveSendRelease;
    // The update feed at `address`; `site` is the site the offered download must belong to.
    std::function<std::optional<UpdateFeed>(const std::string& address, const std::string& site, std::stop_token stop)>
        fetchFeed = liveFetchFeed;

    // The record whose every member does the real work.
    static const AppServices& live();

    static bool liveAppIsActive();
    static bool liveOpen(const std::string& url);
    static void liveOpenInBrowser(const std::string& url, std::function<void(bool opened)> opened);
    static std::string liveDeviceLabel();
    static void liveApplyUILanguage(const std::optional<std::string>& language);
    static void liveSetAppearance(std::optional<Appearance> appearance);
    static AccountClient::Exchanged liveAccountExchange(const std::string& code, const std::string& verifier,
                                                        const std::string& version, const std::string& service,
                                                        std::stop_token stop);
    static AccountRefresh liveAccountGrants(const std::string& session, const std::string& version,
                                            const std::string& service, std::stop_token stop);
    static PairingClient::Started livePairStart(const std::string& service, std::stop_token stop);
    static PairingClient::Polled livePairPoll(const std::string& code, const std::string& version,
                                              const std::string& service, std::stop_token stop);
    static PairingClient::Link livePairLinked(const std::string& session, const std::string& service,
                                              std::stop_token stop);
    static ReleaseAnswer liveAccountSignOut(const std::string& session, const std::string& service,
                                            std::stop_token stop);
    static ReleaseAnswer liveSendRelease(const ReleaseRequest& request, std::stop_token stop);
    static std::optional<UpdateFeed> liveFetchFeed(const std::string& address, const std::string& site,
                                                   std::stop_token stop);
};

class SupertonicModelManager;

// Where the app's files live and what the app state is built with. Every field can be given another value, so a
// state can be built over other folders, without the keyring and with substitute services.
struct AppEnvironment {
    // The secret store of a keyring service; none names the API keys' service.
    using SecretsFactory = std::function<std::shared_ptr<SecretStorage>(const std::optional<std::string>& service)>;

    std::filesystem::path support;                        // config.json, the history and the device speeds
    std::optional<std::filesystem::path> models{};        // none: ModelPaths::models()
    std::optional<std::filesystem::path> deviceSpeeds{};  // none: DeviceSpeedStore::fileName in `support`
    std::optional<std::filesystem::path> sessions{};      // none: TOLVEX_SESSIONS_DIR, else the data root's folder
    std::optional<std::filesystem::path> defaults{};      // the window states; none: AppData::defaultsFile("tolvex")
    bool keychain = true;                                 // false: secrets are kept in memory only
    std::optional<SecretsFactory> secrets{};              // none: the desktop's Secret Service
    std::optional<SharedData> shared{};                   // none: the shared.json the app carries
    bool backgroundWork = true;                           // whether building the state may start downloads and removals
    // Makes the manager of the local voice's files in a folder; none: the app's own.
    std::function<std::unique_ptr<SupertonicModelManager>(const std::filesystem::path& dir)> supertonicModels{};
    std::optional<std::string> modelHub{};  // none: the model hub the local models and the voice come from
    // Where downloads remember across starts that the mirror is to be asked first; none: in memory only.
    std::optional<std::filesystem::path> mirrorMemory{};
    std::optional<std::vector<SupertonicFile>> voiceFiles{};  // none: the voice catalogue's
    // The speed measurements' waits, the assist engine's cooldowns and the voice servers' deadlines and idle stops;
    // none: the real clock.
    Clock* clock = nullptr;
    // The devices offered to the local engines come from these; tests of a GPU build set both.
    CpuArchitecture architecture = CpuArchitectures::build;
    bool gpuBackend = ModelDevicePolicy::gpuBackendBuilt;
    AppServices services;

    // The data folder, the keyring, shared.json and the live services.
    static AppEnvironment live();
};

}  // namespace tolvex
