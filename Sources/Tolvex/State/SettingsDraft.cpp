#include "State/SettingsDraft.hpp"

#include <stdexcept>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "Desktop/Hotkey.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

std::optional<json> entryOf(const SettingsMap& map, const std::string& key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

// JSON's equality: numbers by value across integer and floating, containers element by element, and a Boolean
// never equal to a number.
bool sameValue(const std::optional<json>& a, const std::optional<json>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

std::set<std::string> keysOf(const SettingsMap& map) {
    std::set<std::string> keys;
    for (const auto& entry : map) keys.insert(entry.first);
    return keys;
}

// The object in TOLVEX_SNAPSHOT_DRAFT while TOLVEX_SNAPSHOT is set: settings a development snapshot shows without
// storing them. Anything that is not a JSON object is ignored.
SettingsMap developmentOverlay() {
    if (!DebugEnvironment::value("TOLVEX_SNAPSHOT")) return {};
    const auto text = DebugEnvironment::value("TOLVEX_SNAPSHOT_DRAFT");
    if (!text) return {};
    const json parsed = json::parse(*text, nullptr, false);
    return parsed.is_object() ? parsed.get<SettingsMap>() : SettingsMap{};
}

}  // namespace

const SettingsKeys::TextSetting& hotkeySetting(std::string_view key) {
    const auto found = std::ranges::find(hotkeyLabels, key, &HotkeyLabel::key);
    if (found == hotkeyLabels.end()) throw std::invalid_argument("not a hotkey setting: " + std::string(key));
    return found->setting;
}

SettingsDraft::SettingsDraft(SettingsStore& store, Writer write, QObject* parent)
    : QObject(parent), store_(store), write_(std::move(write)), values_(store.all()) {
    for (auto& [key, value] : developmentOverlay()) values_[key] = std::move(value);
    baseline_ = values_;
}

SettingsDraft::SettingsDraft(SettingsState& settings, QObject* parent)
    : SettingsDraft(settings.store(), writerOf(settings), parent) {
    reason_ = [&settings] { return settings.lastSave().error; };
    // The state wrote the settings again on its own: edits of this draft that waited are in the file now, and are
    // saved once more to be taken as saved and named to whoever applies them.
    settings.lastSave.onChange(this, [this, &settings] {
        if (saveFailure_ && !settings.lastSave().unsaved && !committing_) commit();
    });
}

SettingsDraft::Writer SettingsDraft::writerOf(SettingsState& settings) {
    return [&settings](const SettingsMap& changes) { return settings.save(changes); };
}

std::optional<json> SettingsDraft::value(const std::string& key) const { return entryOf(values_, key); }

void SettingsDraft::set(const std::string& key, std::optional<json> value) {
    put(key, std::move(value));
    commit();
}

bool SettingsDraft::flag(const SettingsKeys::Switch& setting) const { return SettingsStore::flag(values_, setting); }

std::string SettingsDraft::text(const SettingsKeys::TextSetting& setting) const {
    return SettingsStore::text(values_, setting);
}

double SettingsDraft::number(const SettingsKeys::NumberSetting& setting) const {
    return SettingsStore::number(values_, setting);
}

std::int64_t SettingsDraft::integer(const SettingsKeys::NumberSetting& setting) const {
    return SettingsStore::integer(values_, setting);
}

std::vector<std::string> SettingsDraft::list(const SettingsKeys::ListSetting& setting) const {
    return SettingsStore::list(values_, setting);
}

void SettingsDraft::setText(const std::string& key, const std::string& text) { set(key, json(text)); }

void SettingsDraft::setToggle(const std::string& key, bool on) { set(key, json(on)); }

void SettingsDraft::setDouble(const std::string& key, double number) { set(key, json(number)); }

void SettingsDraft::setInt(const std::string& key, std::int64_t number) { set(key, json(number)); }

SettingsMap SettingsDraft::changes() const {
    SettingsMap changed;
    for (const auto& [key, value] : values_)
        if (!sameValue(value, entryOf(baseline_, key))) changed.emplace(key, value);
    return changed;
}

bool SettingsDraft::hasDuplicateHotkeys() const {
    // Compared as the keys are written: two hotkeys clash in every language alike.
    static const Localizer asWritten(UITexts{}, UILanguage::en);
    std::set<std::string> seen;
    for (const auto& hotkey : hotkeyLabels) {
        const auto caps = text::joined(Hotkey::keycaps(text(hotkey.setting), asWritten), " ");
        if (!caps.empty() && !seen.insert(caps).second) return true;
    }
    return false;
}

std::set<std::string> SettingsDraft::save() {
    const SettingsMap pending = changes();
    if (!write_(pending)) {
        const std::string reason = failureReason();
        throw std::runtime_error(reason.empty() ? "The settings could not be saved." : reason);
    }
    values_ = store_.all();
    baseline_ = values_;
    Q_EMIT baselineChanged();
    Q_EMIT valuesChanged();
    setSaveFailure(std::nullopt);
    return keysOf(pending);
}

void SettingsDraft::adopt(const std::vector<std::string>& keys) {
    // After a failed write the store may hold the edits it could not write; they stay this draft's changes, so
    // that the next write saves them and names them to whoever applies the saved keys.
    const SettingsMap waiting = saveFailure_ ? changes() : SettingsMap{};
    bool adopted = false;
    for (const auto& key : keys) {
        if (waiting.contains(key)) continue;
        const auto stored = store_[key];
        if (sameValue(stored, entryOf(baseline_, key))) continue;
        adopted = true;
        if (stored) {
            values_[key] = *stored;
            baseline_[key] = *stored;
        } else {
            values_.erase(key);
            baseline_.erase(key);
        }
    }
    if (!adopted) return;
    Q_EMIT baselineChanged();
    Q_EMIT valuesChanged();
}

void SettingsDraft::setAutosave(Autosave autosave) { autosave_ = std::move(autosave); }

void SettingsDraft::put(const std::string& key, std::optional<json> value) {
    if (value)
        values_[key] = std::move(*value);
    else
        values_.erase(key);
    Q_EMIT valuesChanged();
}

// Saves the changes of an autosaving draft. While two hotkeys clash every changed hotkey waits, shown but not saved,
// until the write that ends the clash saves them all. A failed write leaves values and baseline as they are, so the
// next write tries its changes again.
void SettingsDraft::commit() {
    if (!autosave_) return;
    SettingsMap pending = changes();
    SettingsMap withheld;
    if (hasDuplicateHotkeys()) {
        for (const auto& hotkey : hotkeyLabels)
            if (auto found = pending.find(std::string(hotkey.key)); found != pending.end())
                withheld.insert(pending.extract(found));
    }
    if (pending.empty()) return;
    committing_ = true;
    const bool written = write_(pending);
    committing_ = false;
    if (!written) {
        setSaveFailure(failureReason());
        return;
    }
    baseline_ = store_.all();
    values_ = baseline_;
    for (auto& [key, value] : withheld) values_[key] = std::move(value);
    Q_EMIT baselineChanged();
    Q_EMIT valuesChanged();
    setSaveFailure(std::nullopt);
    const Autosave autosave = autosave_;  // the callback may replace itself
    autosave(keysOf(pending));
}

void SettingsDraft::setSaveFailure(std::optional<std::string> failure) {
    if (failure == saveFailure_) return;
    saveFailure_ = std::move(failure);
    Q_EMIT saveFailureChanged();
}

std::string SettingsDraft::failureReason() const { return reason_ ? reason_().value_or("") : ""; }

}  // namespace tolvex
