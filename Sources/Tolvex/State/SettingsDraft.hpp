#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Settings/SettingsStore.hpp"

namespace tolvex {

class SettingsState;

// A global-hotkey setting and the text key of its label.
struct HotkeyLabel {
    SettingsKeys::TextSetting setting;
    std::string_view label;
    std::string_view key = setting.key;
};

// The seven global-hotkey settings, in the order the hotkeys tab lists them.
inline constexpr std::array<HotkeyLabel, 7> hotkeyLabels{{
    {SettingsKeys::hotkey, "settings.hk.translate"},
    {SettingsKeys::grammarHotkey, "settings.hk.grammar"},
    {SettingsKeys::inlineCheckHotkey, "settings.hk.inlineCheck"},
    {SettingsKeys::inlineCompleteHotkey, "settings.hk.inlineComplete"},
    {SettingsKeys::dictationHotkey, "voice.title"},
    {SettingsKeys::interpreterHotkey, "settings.hk.interpreter"},
    {SettingsKeys::interpreterMuteHotkey, "settings.hk.interpreterMute"},
}};

// The hotkey setting of `key`, one of hotkeyLabels; throws std::invalid_argument for any other key.
const SettingsKeys::TextSetting& hotkeySetting(std::string_view key);

// The editable copy of the settings that a settings interface shows and changes. `values` and the baseline (the
// settings as last taken from or written to the store) start as the store's settings; a key whose value differs
// from its baseline is a change. With an autosave callback every write saves the changes at once, except the
// hotkeys while two of them clash, and tells the callback the saved keys; without one the changes wait for save().
// A write that fails keeps its edits, which the next write, or the state's own retry, saves. Main thread only.
//
// Values compare as JSON: texts by content, numbers by value (1 equals 1.0), arrays and objects element by element;
// a Boolean never equals a number, so that a write reaches the file in its own type.
class SettingsDraft : public QObject {
    Q_OBJECT

public:
    // Writes changes to the store; false when they could not be written (it must not throw).
    using Writer = std::function<bool(const SettingsMap& changes)>;
    using Autosave = std::function<void(const std::set<std::string>& keys)>;

    SettingsDraft(SettingsStore& store, Writer write, QObject* parent = nullptr);
    // Over the settings role's store, writing through its save; a failed write takes its reason from the role's
    // last save.
    explicit SettingsDraft(SettingsState& settings, QObject* parent = nullptr);
    static Writer writerOf(SettingsState& settings);

    const SettingsMap& values() const { return values_; }
    std::optional<nlohmann::json> value(const std::string& key) const;
    // Stores the value (none removes the key from `values`), then commits.
    void set(const std::string& key, std::optional<nlohmann::json> value);

    // The settings as every reader of the settings reads them (SettingsKeys).
    bool flag(const SettingsKeys::Switch& setting) const;
    std::string text(const SettingsKeys::TextSetting& setting) const;
    double number(const SettingsKeys::NumberSetting& setting) const;
    std::int64_t integer(const SettingsKeys::NumberSetting& setting) const;
    std::vector<std::string> list(const SettingsKeys::ListSetting& setting) const;

    // The bindings' writers: each stores a value of its own type, then commits.
    void setText(const std::string& key, const std::string& text);
    void setToggle(const std::string& key, bool on);
    void setDouble(const std::string& key, double number);
    void setInt(const std::string& key, std::int64_t number);

    // The entries of `values` that have no baseline value or differ from it; a key missing from `values` is none.
    SettingsMap changes() const;
    // Whether two of the seven hotkeys read as the same key caps; empty ones never clash.
    bool hasDuplicateHotkeys() const;

    // Writes every change (also none), hotkeys included, then takes the store's settings as values and baseline, and
    // answers the keys written. Throws std::runtime_error with the failure's reason when the write fails, the draft
    // left as it was.
    std::set<std::string> save();
    // For each key whose stored value no longer equals its baseline: takes the stored value (or its absence) into
    // `values` and the baseline. A key the store still holds as before keeps its edit, and so does one whose last
    // autosave failed. Neither saves nor autosaves.
    void adopt(const std::vector<std::string>& keys);
    // Present: every write saves at once and then tells the callback the saved keys. Absent: writes wait for save().
    void setAutosave(Autosave autosave);

    // Present while the last autosaving write failed: the text the state's constructor gives (the settings
    // role's save error, "settings.notSaved" with the reason), else empty. Cleared by the next write that succeeds.
    std::optional<std::string> saveFailure() const { return saveFailure_; }

Q_SIGNALS:
    void valuesChanged();
    void baselineChanged();
    void saveFailureChanged();

private:
    void put(const std::string& key, std::optional<nlohmann::json> value);
    void commit();
    void setSaveFailure(std::optional<std::string> failure);
    std::string failureReason() const;

    SettingsStore& store_;
    Writer write_;
    std::function<std::optional<std::string>()> reason_;  // why the last write failed, when known
    SettingsMap values_;
    SettingsMap baseline_;
    Autosave autosave_;
    std::optional<std::string> saveFailure_;
    bool committing_ = false;  // a write of commit() is under way
};

}  // namespace tolvex
