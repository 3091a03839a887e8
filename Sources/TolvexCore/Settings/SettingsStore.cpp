#include "Settings/SettingsStore.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#include "App/DebugEnvironment.hpp"
#include "Files/AtomicFile.hpp"
#include "Files/FileBytes.hpp"
#include "Files/PrivateFiles.hpp"
#include "Settings/SettingsFile.hpp"
#include "Settings/SettingsSeal.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// Pretty-printed with sorted keys, atomically, owner-only.
void writeSettingsFile(const std::filesystem::path& file, const SettingsMap& settings) {
    if (file.has_parent_path()) createPrivateFolder(file.parent_path());
    writeFileAtomically(file, json(settings).dump(2) + "\n", 0600);
}

// Refuses changes that could never be written: a name or a text that is not valid UTF-8. Nothing is changed then,
// and later saves are not held up by it.
void requireValidText(const SettingsMap& changes) {
    for (const auto& [key, value] : changes) {
        try {
            (void)json(key).dump();
            (void)value.dump();
        } catch (const json::type_error&) {
            const auto name = json(key).dump(-1, ' ', false, json::error_handler_t::replace);
            throw std::invalid_argument("The setting " + name +
                                        " is not valid UTF-8 in its name or text; nothing was saved.");
        }
    }
}

std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::optional<json> valueOf(const SettingsMap& map, std::string_view key) {
    auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> textOf(const std::optional<json>& value) {
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::vector<std::string> textListOf(const std::optional<json>& value) {
    if (!value || !value->is_array()) return {};
    if (!std::ranges::all_of(*value, [](const json& item) { return item.is_string(); })) return {};
    auto items = value->get<std::vector<std::string>>();
    std::erase(items, std::string());
    return items;
}

bool flagOf(const std::optional<json>& value, bool fallback) {
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

std::string textOf(const std::optional<json>& value, const SettingsKeys::TextSetting& setting) {
    if (value && value->is_string()) {
        auto text = value->get<std::string>();
        const bool listed =
            setting.allowed.empty() || std::ranges::find(setting.allowed, text) != setting.allowed.end();
        if (listed && (setting.emptyCounts || !text.empty())) return text;
    }
    return std::string(setting.otherwise);
}

double numberOf(const std::optional<json>& value, const SettingsKeys::NumberSetting& setting) {
    // is_number() is false for a Boolean: true never reads as 1.
    if (!value || !value->is_number()) return setting.otherwise;
    const double number = value->get<double>();
    if (std::isnan(number) || (setting.positiveOnly && number <= 0)) return setting.otherwise;
    return std::clamp(number, setting.lower, setting.upper);
}

std::int64_t integerOf(const std::optional<json>& value, const SettingsKeys::NumberSetting& setting) {
    // Bounds beyond any stored count are held to ±1,000,000,000, so that they convert to integers.
    static constexpr double most = 1e9;
    const auto bound = [](double x) { return static_cast<std::int64_t>(std::clamp(x, -most, most)); };
    return SettingsNumber::integer(numberOf(value, setting), bound(setting.otherwise),
                                   {bound(setting.lower), bound(setting.upper)});
}

}  // namespace

SettingsStore::KeysKept::KeysKept(std::set<std::string> names)
    : std::runtime_error("These API keys could not be deleted from the keyring and are kept: " + joined(names)),
      names_(std::move(names)) {}

std::string SettingsStore::KeysKept::listed() const { return joined(names_); }

SettingsStore::SettingsStore(std::filesystem::path url, SettingsMap defaults, std::shared_ptr<SecretStorage> secrets,
                             std::shared_ptr<SecretStorage> seal, Keyring keyring)
    : url_(std::move(url)), defaults_(std::move(defaults)), secrets_(std::move(secrets)), seal_(std::move(seal)) {
    std::lock_guard guard(lock_);
    auto [rest, found] = SettingsSecrets::split(load());
    if (keyring == Keyring::later) {
        // The file's keys count as unsaved until they have moved: a save meanwhile keeps them in the file.
        for (const auto& [name, text] : found) {
            if (text.empty()) continue;
            fileSecrets_[name] = text;
            unsaved_.insert(name);
        }
        values_ = SettingsSecrets::merge(std::move(rest), fileSecrets_);
        secretsUnread_ = true;
        keyringPending_ = true;
        // What the seals protect is not honoured before it is checked.
        for (auto& key : sealCandidates()) ignored_.insert(std::move(key));
        if (setAsideAtLoad_) writeStoredQuietly();
        return;
    }

    // API keys still in the file move into the secret store; the ones it refuses stay where they are.
    Secrets inFile;
    bool moved = false;
    for (const auto& [name, text] : found) {
        if (text.empty()) continue;
        inFile[name] = text;
        if (secrets_->set(text, name)) {
            moved = true;
        } else {
            unsaved_.insert(name);
        }
    }

    auto kept = secrets_->all();
    secretsUnread_ = !kept;
    values_ = SettingsSecrets::merge(SettingsSecrets::merge(std::move(rest), kept.value_or(Secrets{})), inFile);
    // Moved keys leave the file; a failed write leaves them there until the next one.
    if (moved || setAsideAtLoad_) writeStoredQuietly();
    checkSeals();
}

// Lock held. The file's settings. A file that cannot be read is moved aside and the place recorded among the
// settings, so that the defaults standing in for it stay marked as such across starts; one that cannot even be
// moved blocks every write, so that nothing replaces it.
SettingsMap SettingsStore::load() {
    auto file = SettingsFile::read(url_);
    if (file.state != SettingsFile::State::damaged) return std::move(file.settings);
    std::filesystem::path aside;
    if (!moveAside(url_, std::chrono::system_clock::now(), &aside)) {
        blocked_ = true;
        return {};
    }
    if (aside.empty()) return {};  // gone meanwhile
    setAsideAtLoad_ = aside;
    return {{std::string(setAsideKey), lossyUtf8(aside.string())}};
}

std::optional<std::filesystem::path> SettingsStore::setAsideAtLoad() const {
    std::lock_guard guard(lock_);
    return setAsideAtLoad_;
}

bool SettingsStore::provisional(std::string_view key) const {
    std::lock_guard guard(lock_);
    return values_.contains(setAsideKey) && !values_.contains(key);
}

SettingsMap SettingsStore::all() const {
    std::lock_guard guard(lock_);
    return effective();
}

SettingsMap SettingsStore::effective() const {
    SettingsMap result = defaults_;
    for (const auto& [key, value] : values_) result[key] = value;
    result.erase(std::string(SettingsSeal::sealsKey));
    result.erase(std::string(setAsideKey));
    for (const auto& key : ignored_) {
        if (auto fallback = valueOf(defaults_, key)) {
            result[key] = *fallback;
        } else {
            result.erase(key);
        }
    }
    for (const auto& [key, value] : overrides_) result[key] = value;

    // Stored provider entries replace the default entries of the same id, whole.
    auto defaultConfigs = defaults_.find("providerConfigs");
    auto storedConfigs = values_.find("providerConfigs");
    if (defaultConfigs != defaults_.end() && defaultConfigs->second.is_object() && storedConfigs != values_.end() &&
        storedConfigs->second.is_object()) {
        json merged = defaultConfigs->second;
        for (const auto& [id, entry] : storedConfigs->second.items()) merged[id] = entry;
        result["providerConfigs"] = std::move(merged);
    }
    return result;
}

std::optional<json> SettingsStore::operator[](std::string_view key) const {
    if (key == "providerConfigs") return valueOf(all(), key);
    if (key == SettingsSeal::sealsKey || key == setAsideKey) return std::nullopt;
    std::lock_guard guard(lock_);
    if (auto overridden = valueOf(overrides_, key)) return overridden;
    if (!ignored_.contains(key)) {
        if (auto stored = valueOf(values_, key)) return stored;
    }
    return valueOf(defaults_, key);
}

std::optional<std::string> SettingsStore::string(std::string_view key) const { return textOf((*this)[key]); }

std::optional<std::string> SettingsStore::string(const SettingsMap& snapshot, std::string_view key) {
    return textOf(valueOf(snapshot, key));
}

bool SettingsStore::flag(const SettingsKeys::Switch& setting) const {
    return flagOf((*this)[setting.key], setting.otherwise);
}

bool SettingsStore::flag(const SettingsMap& snapshot, const SettingsKeys::Switch& setting) {
    return flagOf(valueOf(snapshot, setting.key), setting.otherwise);
}

std::string SettingsStore::text(const SettingsKeys::TextSetting& setting) const {
    return textOf((*this)[setting.key], setting);
}

std::string SettingsStore::text(const SettingsMap& snapshot, const SettingsKeys::TextSetting& setting) {
    return textOf(valueOf(snapshot, setting.key), setting);
}

double SettingsStore::number(const SettingsKeys::NumberSetting& setting) const {
    return numberOf((*this)[setting.key], setting);
}

double SettingsStore::number(const SettingsMap& snapshot, const SettingsKeys::NumberSetting& setting) {
    return numberOf(valueOf(snapshot, setting.key), setting);
}

std::int64_t SettingsStore::integer(const SettingsKeys::NumberSetting& setting) const {
    return integerOf((*this)[setting.key], setting);
}

std::int64_t SettingsStore::integer(const SettingsMap& snapshot, const SettingsKeys::NumberSetting& setting) {
    return integerOf(valueOf(snapshot, setting.key), setting);
}

std::vector<std::string> SettingsStore::list(const SettingsKeys::ListSetting& setting) const {
    return textListOf((*this)[setting.key]);
}

std::vector<std::string> SettingsStore::list(const SettingsMap& snapshot, const SettingsKeys::ListSetting& setting) {
    return textListOf(valueOf(snapshot, setting.key));
}

bool SettingsStore::isStored(std::string_view key) const {
    std::lock_guard guard(lock_);
    return values_.find(key) != values_.end() && !ignored_.contains(key);
}

void SettingsStore::overrideForDebugging(SettingsMap overrides) {
    std::lock_guard guard(lock_);
    overrides_ = std::move(overrides);
}

void SettingsStore::keepInMemory() {
    std::lock_guard guard(lock_);
    inMemory_ = true;
}

std::set<std::string> SettingsStore::changedOutside() const {
    std::lock_guard guard(lock_);
    return {outside_.begin(), outside_.end()};
}

std::set<std::string> SettingsStore::unsavedSecrets() const {
    std::lock_guard guard(lock_);
    return unsaved_;
}

bool SettingsStore::recheckSeals() {
    std::lock_guard serial(secretsLock_);
    std::lock_guard guard(lock_);
    const bool secretsArrived = secretsUnread_ && readMissingSecrets();
    if (!sealUnreachable_ && pendingSeal_.empty()) return secretsArrived;
    const auto ignoredBefore = ignored_;
    const auto outsideBefore = outside_;
    checkSeals();
    return secretsArrived || ignored_ != ignoredBefore || outside_ != outsideBefore;
}

bool SettingsStore::readKeyring() {
    std::lock_guard serial(secretsLock_);
    Secrets inFile;
    bool inMemory = false;
    {
        std::lock_guard guard(lock_);
        if (!keyringPending_) return false;
        inFile = fileSecrets_;
        inMemory = inMemory_;
    }
    // The keyring may take seconds to answer or to start: nothing holds the state meanwhile.
    std::set<std::string> moved;
    for (const auto& [name, text] : inFile) {
        if (!inMemory && secrets_->set(text, name)) moved.insert(name);
    }
    const auto kept = secrets_->all();
    const SealKey seal = fetchSealKey(!inMemory);

    std::lock_guard guard(lock_);
    const SettingsMap before = effective();
    keyringPending_ = false;
    fileSecrets_.clear();
    const Secrets present = SettingsSecrets::split(values_).secrets;
    bool leftTheFile = false;
    for (const auto& name : moved) {
        // A key saved meanwhile has been stored by that save.
        const auto now = present.find(name);
        if (now == present.end() || now->second != inFile.at(name)) continue;
        leftTheFile = unsaved_.erase(name) > 0 || leftTheFile;
    }
    if (kept) {
        secretsUnread_ = false;
        Secrets missing;
        for (const auto& [name, text] : *kept) {
            if (!present.contains(name)) missing[name] = text;
        }
        values_ = SettingsSecrets::merge(std::move(values_), missing);
    }
    if (leftTheFile) writeStoredQuietly();
    checkSeals(seal);
    return effective() != before;
}

void SettingsStore::save(const SettingsMap& changes) {
    requireValidText(changes);
    std::lock_guard serial(secretsLock_);
    Secrets before;
    Secrets changed;
    std::set<std::string> neverStored;
    bool inMemory = false;
    {
        std::lock_guard guard(lock_);
        before = SettingsSecrets::split(values_).secrets;
        changed = changedSecrets(changes, before);
        // The file's keys wait for the keyring's read, which moves them; this save leaves them in the file.
        std::erase_if(changed, [this](const auto& entry) {
            const auto inFile = fileSecrets_.find(entry.first);
            return inFile != fileSecrets_.end() && inFile->second == entry.second;
        });
        neverStored = unsaved_;
        inMemory = inMemory_;
    }
    // The keyring may ask the user to unlock it: the state stays readable meanwhile.
    const auto outcome = inMemory ? SecretOutcome{} : storeSecrets(changed, neverStored);

    std::lock_guard guard(lock_);
    for (const auto& [key, value] : changes) {
        if (key != SettingsSeal::sealsKey && key != setAsideKey) values_[key] = value;
    }
    applySecretOutcome(outcome, before);
    reseal(changes);
    if (!overrides_.empty()) {
        for (const auto& change : changes) overrides_.erase(change.first);
    } else {
        writeStored();
    }
    if (!outcome.kept.empty()) throw KeysKept(outcome.kept);
}

// Lock held. The API keys that the changes set to another text (an empty one to delete), remove
// with their provider entry, or that an earlier save could not store; `before` holds the keys as they are now.
Secrets SettingsStore::changedSecrets(const SettingsMap& changes, const Secrets& before) const {
    SettingsMap next = values_;
    for (const auto& [key, value] : changes) next[key] = value;
    Secrets after = SettingsSecrets::split(std::move(next)).secrets;
    Secrets changed;
    for (const auto& [name, text] : after) {
        const auto old = before.find(name);
        const bool wasEmpty = old == before.end() || old->second.empty();
        if (text.empty() && wasEmpty) continue;  // nothing to delete
        if (wasEmpty || old->second != text || unsaved_.contains(name)) changed[name] = text;
    }
    for (const auto& [name, text] : before) {
        if (!after.contains(name) && !text.empty()) changed[name] = "";
    }
    return changed;
}

// secretsLock_ held, lock_ not. Writes (or, for an empty text, deletes) each key; after the first
// refusal the others are not tried, so a locked keyring is asked once per save. A key whose text the
// secret store never took (`neverStored`) lives only in the file and memory: deleting it there is
// enough, so the user can delete a key on a machine without a keyring.
SettingsStore::SecretOutcome SettingsStore::storeSecrets(const Secrets& changed,
                                                         const std::set<std::string>& neverStored) {
    SecretOutcome outcome;
    bool refused = false;
    for (const auto& [name, text] : changed) {
        const bool deleting = text.empty();
        if (!refused) refused = !(deleting ? secrets_->remove(name) : secrets_->set(text, name));
        if (!refused || (deleting && neverStored.contains(name))) {
            outcome.stored.insert(name);
        } else {
            (deleting ? outcome.kept : outcome.unsaved).insert(name);
        }
    }
    return outcome;
}

// Lock held, the changes already in values_. A key that could not be deleted goes back to its old
// text; a refused write stays in memory and is reported as unsaved.
void SettingsStore::applySecretOutcome(const SecretOutcome& outcome, const Secrets& before) {
    Secrets restored;
    for (const auto& name : outcome.kept) {
        if (const auto old = before.find(name); old != before.end()) restored[name] = old->second;
    }
    values_ = SettingsSecrets::merge(std::move(values_), restored);
    for (const auto& name : outcome.stored) unsaved_.erase(name);
    for (const auto& name : outcome.kept) unsaved_.erase(name);
    unsaved_.insert(outcome.unsaved.begin(), outcome.unsaved.end());
}

std::optional<SettingsMap> SettingsStore::environmentOverrides(bool development) {
    if (!development) return std::nullopt;
    auto text = DebugEnvironment::value("TOLVEX_SETTINGS");
    if (!text) return std::nullopt;
    json parsed = json::parse(*text, nullptr, false);
    if (!parsed.is_object() || parsed.empty()) return std::nullopt;
    return std::move(parsed.get_ref<SettingsMap&>());
}

// Lock held. Writes the settings. An API key goes into the file only while no secret store has taken it, so that
// nothing the user entered is lost on a machine without a keyring; the file is owner-only.
void SettingsStore::writeStored() {
    if (inMemory_) return;
    if (blocked_) {
        throw std::runtime_error(lossyUtf8(url_.string()) +
                                 " could not be read and could not be moved out of the way, so it is not replaced");
    }
    auto [rest, secrets] = SettingsSecrets::split(values_);
    Secrets unsaved;
    for (const auto& name : unsaved_) {
        if (const auto found = secrets.find(name); found != secrets.end() && !found->second.empty())
            unsaved.insert(*found);
    }
    writeSettingsFile(url_, SettingsSecrets::merge(std::move(rest), unsaved));
}

// Lock held. Writes made by the seal steps: none while overrides are in force, failures ignored
// (the seals reach the file with the next successful save).
void SettingsStore::writeStoredQuietly() {
    if (!overrides_.empty()) return;
    try {
        writeStored();
    } catch (const std::exception&) {
    }
}

// Lock held. Puts in the API keys the secret store holds and memory lacks (a key saved meanwhile
// wins); true when any came in.
bool SettingsStore::readMissingSecrets() {
    auto kept = secrets_->all();
    if (!kept) return false;
    secretsUnread_ = false;
    const Secrets present = SettingsSecrets::split(values_).secrets;
    Secrets missing;
    for (const auto& [name, text] : *kept) {
        if (!present.contains(name)) missing[name] = text;
    }
    if (missing.empty()) return false;
    values_ = SettingsSecrets::merge(std::move(values_), missing);
    return true;
}

// Lock held. The stored seals when they are an object of texts, else none.
SettingsMap SettingsStore::currentSeals() const {
    auto found = values_.find(SettingsSeal::sealsKey);
    if (found == values_.end() || !found->second.is_object()) return {};
    for (const auto& seal : found->second) {
        if (!seal.is_string()) return {};
    }
    return found->second.get<SettingsMap>();
}

// Lock held, sealKey_ known. Seals the stored value of `key` into `seals` (removes its seal when
// none can be made).
void SettingsStore::sealInto(SettingsMap& seals, const std::string& key) const {
    if (auto seal = SettingsSeal::sign(key, values_.at(key), *sealKey_)) {
        seals[key] = *seal;
    } else {
        seals.erase(key);
    }
}

// Lock held. The protected keys whose stored value needs a seal: those that differ from their default.
std::vector<std::string> SettingsStore::sealCandidates() const {
    std::vector<std::string> candidates;
    for (std::string_view key : SettingsSeal::protectedKeys) {
        auto stored = valueOf(values_, key);
        if (stored && valueOf(defaults_, key) != stored) candidates.emplace_back(key);
    }
    return candidates;
}

// Asks only the seal store. A new key counts as found once it is stored; when it cannot be, the answer is none.
SettingsStore::SealKey SettingsStore::fetchSealKey(bool mayMake) const {
    const SecretLookup lookup = seal_->lookup(std::string(SettingsSeal::keyAccount));
    if (lookup.kind == SecretLookup::Kind::unreachable) return {SecretLookup::Kind::unreachable, {}, false};
    if (lookup.kind == SecretLookup::Kind::found && SettingsSeal::isUsableKey(lookup.text))
        return {SecretLookup::Kind::found, lookup.text, false};
    if (!mayMake) return {};
    std::optional<std::string> key;
    try {
        key = SettingsSeal::newKey();
    } catch (const std::runtime_error&) {
    }
    if (!key || !seal_->set(*key, std::string(SettingsSeal::keyAccount))) return {};
    return {SecretLookup::Kind::found, *key, true};
}

// Lock held. Decides which protected values are honoured; finds or makes the seal key.
void SettingsStore::checkSeals() { checkSeals(fetchSealKey(true)); }

// Lock held. Decides which protected values are honoured with the seal key as it was fetched.
void SettingsStore::checkSeals(const SealKey& seal) {
    ignored_.clear();
    outside_.clear();
    sealUnreachable_ = false;

    const std::vector<std::string> candidates = sealCandidates();
    std::erase_if(pendingSeal_, [this](const auto& entry) { return valueOf(values_, entry.first) != entry.second; });

    if (seal.kind == SecretLookup::Kind::unreachable) {
        sealUnreachable_ = true;
        for (const auto& key : candidates) {
            if (!pendingSeal_.contains(key)) ignored_.insert(key);
        }
        return;
    }

    if (seal.kind == SecretLookup::Kind::found && !seal.made) {
        sealKey_ = seal.key;
        SettingsMap seals = currentSeals();
        if (!pendingSeal_.empty()) {
            for (const auto& entry : pendingSeal_) sealInto(seals, entry.first);
            values_[std::string(SettingsSeal::sealsKey)] = seals;
            pendingSeal_.clear();
            writeStoredQuietly();
        }
        for (const auto& key : candidates) {
            auto seal = seals.find(key);
            const auto given = seal == seals.end() ? std::nullopt : std::optional(seal->second.get<std::string>());
            if (!SettingsSeal::holds(given, key, values_.at(key), *sealKey_)) {
                ignored_.insert(key);
                outside_.insert(key);
            }
        }
        return;
    }

    // No key, or one that can never seal anything: a new one was made. Until one is stored nothing can
    // be checked, so the stored values are taken as they are.
    if (seal.kind != SecretLookup::Kind::found) {
        sealUnreachable_ = !pendingSeal_.empty();
        return;
    }
    sealKey_ = seal.key;
    pendingSeal_.clear();
    SettingsMap seals = currentSeals();
    for (const auto& candidate : candidates) sealInto(seals, candidate);
    values_[std::string(SettingsSeal::sealsKey)] = seals;
    if (!candidates.empty()) writeStoredQuietly();
}

// Lock held, the changes already in values_. Seals every protected key among the changes; a value
// that cannot be sealed now is honoured and waits in pendingSeal_. A save never makes a key.
void SettingsStore::reseal(const SettingsMap& changes) {
    const bool sealed = std::ranges::any_of(
        SettingsSeal::protectedKeys, [&changes](std::string_view key) { return changes.contains(std::string(key)); });
    // Before the keyring's first read the key is not asked for here: the value waits for that read's check.
    if (!sealKey_ && sealed && !keyringPending_) {
        const SecretLookup lookup = seal_->lookup(std::string(SettingsSeal::keyAccount));
        if (lookup.kind == SecretLookup::Kind::found && SettingsSeal::isUsableKey(lookup.text)) sealKey_ = lookup.text;
    }
    SettingsMap seals = currentSeals();
    for (std::string_view name : SettingsSeal::protectedKeys) {
        const std::string key(name);
        if (!changes.contains(key)) continue;
        ignored_.erase(key);
        outside_.erase(key);
        const auto seal = sealKey_ ? SettingsSeal::sign(key, values_.at(key), *sealKey_) : std::nullopt;
        if (seal) {
            seals[key] = *seal;
            pendingSeal_.erase(key);
        } else {
            seals.erase(key);
            pendingSeal_[key] = values_.at(key);
            sealUnreachable_ = true;
        }
    }
    if (!seals.empty()) values_[std::string(SettingsSeal::sealsKey)] = seals;
}

}  // namespace tolvex
