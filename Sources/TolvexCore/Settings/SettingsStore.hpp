#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Settings/SecretStorage.hpp"
#include "Settings/SettingsKeys.hpp"
#include "Settings/SettingsLists.hpp"
#include "Settings/SettingsNumber.hpp"
#include "Settings/SettingsNumbers.hpp"
#include "Settings/SettingsSecrets.hpp"
#include "Settings/SettingsTexts.hpp"

namespace tolvex {

// Every user setting: config.json over the shipped defaults, debugging overrides on top. API keys live in a secret
// store: a key the store refuses or cannot reach stays in the file (owner-only) until a store takes it, and is
// reported by unsavedSecrets(); a key that could not be deleted there is kept as it was and the save says so
// (KeysKept). The stored values of the privacy settings are sealed (see SettingsSeal): one whose seal does not hold
// reads as its default and is reported by changedOutside(). A file that cannot be read is moved aside (SettingsFile
// tells which); the defaults that stand in for it are provisional() until saved.
//
// Any thread may call. One mutex guards the state and is never held while a save waits on the
// secret store (which may ask the user to unlock it), so readers never wait on the keyring; a
// second mutex keeps the calls into the secret stores one at a time. The stores call nobody back.
class SettingsStore {
public:
    // A save that could not delete these API keys from the secret store: they are kept as they were,
    // so that a deleted key never comes back at the next start. The other changes were saved.
    class KeysKept : public std::runtime_error {
    public:
        explicit KeysKept(std::set<std::string> names);
        const std::set<std::string>& names() const { return names_; }
        std::string listed() const;  // the names in order, separated by commas

    private:
        std::set<std::string> names_;
    };

    // Where config.json records the place of a file that could not be read. Never among the settings, never
    // taken from changes.
    static constexpr std::string_view setAsideKey = "settingsSetAside";

    // When the load asks the secret stores: at once, or in readKeyring() (the app's worker: no start waits on them).
    enum class Keyring { atLoad, later };

    // Loads the file; never fails. A file that cannot be read as a JSON object is moved aside to
    // "<name>.bad-<UTC time>" and the defaults apply. API keys found in the file move into
    // `secrets`. Both stores are required; `seal` holds the seal key. With Keyring::later, until readKeyring()
    // the protected keys read as their defaults and the file's API keys stay in the file.
    SettingsStore(std::filesystem::path url, SettingsMap defaults, std::shared_ptr<SecretStorage> secrets,
                  std::shared_ptr<SecretStorage> seal, Keyring keyring = Keyring::atLoad);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::filesystem::path& url() const { return url_; }

    // Where this load put a file that could not be read; none when there was none.
    std::optional<std::filesystem::path> setAsideAtLoad() const;
    // True while the key's value is a default standing in for a file that could not be read, at this start or an
    // earlier one: the key was not saved since. Deletions that depend on the key wait until it is.
    bool provisional(std::string_view key) const;

    // The effective settings: defaults, stored values over them (a refused protected value put back to its default),
    // overrides over those; "providerConfigs" merged per provider id. Never holds "settingsSeals".
    SettingsMap all() const;

    std::optional<nlohmann::json> operator[](std::string_view key) const;  // the effective value of one key

    std::optional<std::string> string(std::string_view key) const;     // when a text; for keys not in the tables
    bool flag(const SettingsKeys::Switch& setting) const;              // a JSON boolean as it is, else its `otherwise`
    std::string text(const SettingsKeys::TextSetting& setting) const;  // a text that counts, else its `otherwise`
    double number(const SettingsKeys::NumberSetting& setting) const;   // a number that counts, held to its range
    std::int64_t integer(const SettingsKeys::NumberSetting& setting) const;  // number() rounded half away from zero
    std::vector<std::string> list(const SettingsKeys::ListSetting& setting) const;  // the items of a list that counts
    // The same readings of a copy of all().
    static std::optional<std::string> string(const SettingsMap& snapshot, std::string_view key);
    static bool flag(const SettingsMap& snapshot, const SettingsKeys::Switch& setting);
    static std::string text(const SettingsMap& snapshot, const SettingsKeys::TextSetting& setting);
    static double number(const SettingsMap& snapshot, const SettingsKeys::NumberSetting& setting);
    static std::int64_t integer(const SettingsMap& snapshot, const SettingsKeys::NumberSetting& setting);
    static std::vector<std::string> list(const SettingsMap& snapshot, const SettingsKeys::ListSetting& setting);

    bool isStored(std::string_view key) const;  // the user has a stored value for the key that is honoured

    // Replaces the debugging overrides. While any is in force nothing writes the file.
    void overrideForDebugging(SettingsMap overrides);
    // From now on saved changes stay in memory: neither the file nor the secret store is written.
    void keepInMemory();

    // Protected keys whose stored value failed its seal: changed by another program.
    std::set<std::string> changedOutside() const;

    // Secret names (such as "cloudApiKey" or "providerConfigs.<id>.apiKey") of API keys that the
    // secret store refused or could not be reached for; they live in the file and memory only.
    std::set<std::string> unsavedSecrets() const;

    // The secret stores' part of a Keyring::later load, once, asked without holding the state (readers go on): the
    // file's API keys move, the stored ones are read, the seals checked. True when what the settings read changed.
    bool readKeyring();

    // Runs the seal check again when it could not finish earlier, and reads the API keys again
    // when the secret store could not be read at load. True when what the settings read changed.
    bool recheckSeals();

    // Stores the changes (never "settingsSeals" or the set-aside mark; no key is removed) and writes the file. Only the
    // API keys that changed (or are still unsaved) go to the secret store, and after its first
    // failure no further key is tried in this save. Throws std::invalid_argument, changing nothing,
    // when a value holds text that is not valid UTF-8; KeysKept when an emptied key could not be
    // deleted; otherwise when the folder cannot be made or the file written, the changes staying
    // in memory.
    void save(const SettingsMap& changes);

    // The object in TOLVEX_SETTINGS when `development` and it parses as a non-empty object.
    static std::optional<SettingsMap> environmentOverrides(bool development);

private:
    // What a save did in the secret store.
    struct SecretOutcome {
        std::set<std::string> stored;   // written or deleted
        std::set<std::string> unsaved;  // a write refused: kept in memory
        std::set<std::string> kept;     // a deletion refused: the old key stays
    };

    SettingsMap load();
    SettingsMap effective() const;
    Secrets changedSecrets(const SettingsMap& changes, const Secrets& before) const;
    SecretOutcome storeSecrets(const Secrets& changed, const std::set<std::string>& neverStored);
    void applySecretOutcome(const SecretOutcome& outcome, const Secrets& before);
    void writeStored();
    void writeStoredQuietly();
    bool readMissingSecrets();
    SettingsMap currentSeals() const;
    void sealInto(SettingsMap& seals, const std::string& key) const;
    // The seal key as its store holds it; a missing or unusable one is replaced when `mayMake`.
    struct SealKey {
        SecretLookup::Kind kind = SecretLookup::Kind::none;  // found when a usable key is known
        std::string key;
        bool made = false;
    };
    SealKey fetchSealKey(bool mayMake) const;
    std::vector<std::string> sealCandidates() const;
    void checkSeals();
    void checkSeals(const SealKey& seal);
    void reseal(const SettingsMap& changes);

    const std::filesystem::path url_;
    const SettingsMap defaults_;
    const std::shared_ptr<SecretStorage> secrets_;
    const std::shared_ptr<SecretStorage> seal_;

    std::mutex secretsLock_;  // taken before lock_, never after it
    mutable std::mutex lock_;
    SettingsMap values_;  // the file's settings with the API keys put back, plus every change
    SettingsMap overrides_;
    std::optional<std::string> sealKey_;
    std::set<std::string, std::less<>> ignored_;  // protected keys whose stored value is refused
    std::set<std::string, std::less<>> outside_;  // refused because the seal failed
    bool sealUnreachable_ = false;                // a recheck is due
    SettingsMap pendingSeal_;                     // saved while no seal could be made
    std::set<std::string> unsaved_;
    bool secretsUnread_ = false;   // the secret store could not be read at load
    bool keyringPending_ = false;  // made with Keyring::later, readKeyring() not yet done
    Secrets fileSecrets_;          // the file's API keys, until readKeyring() moves them
    std::optional<std::filesystem::path> setAsideAtLoad_;
    bool inMemory_ = false;
    bool blocked_ = false;  // an unreadable file could not be moved: nothing replaces it
};

}  // namespace tolvex
