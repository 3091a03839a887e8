#!/usr/bin/env bash
# Runs scripts/settings-readers over small made-up trees: readings through the tables pass; an inline Boolean test,
# an inline type test of a setting, a setting read by its key text, one read with a default of its own, one read by a
# key passed down, a key in the tables twice and a shipped default of the wrong type fail and are named, for the
# switches, texts, numbers and lists.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/../support/ScriptChecks.sh"

tree=$work/tree
out=$work/out
# file PATH LINE...: a file of the tree holding the given lines.
file() {
    local path=$tree/$1
    shift
    mkdir -p "$(dirname "$path")"
    printf '%s\n' "$@" >"$path"
}
table() {
    file Sources/TolvexCore/Settings/SettingsKeys.hpp "$@"
}
texts() {
    file Sources/TolvexCore/Settings/SettingsTexts.hpp "$@"
}
numbers() {
    file Sources/TolvexCore/Settings/SettingsNumbers.hpp "$@"
}
lists() {
    file Sources/TolvexCore/Settings/SettingsLists.hpp "$@"
}
shipped() {
    file resources/shared.json "{\"presets\": {\"DEFAULT_SETTINGS\": $1}}"
}
# expect_refused WHAT TEXT: the check fails and names TEXT.
expect_refused() {
    if "$repo/scripts/settings-readers" --root "$tree" >"$out" 2>&1; then
        fail "$1 passed"
    elif ! grep -qF "$2" "$out"; then
        fail "$1 is not named"
        sed 's/^/    /' "$out"
    fi
}

table 'inline constexpr Switch voiceOn{"voiceOn", false};' 'inline constexpr Switch pinned{"pinned", true};'
texts 'inline constexpr TextSetting theme{"theme", "system", themes};'
numbers 'inline constexpr NumberSetting tempo{"tempo", 0, 0};'
lists 'inline constexpr ListSetting recent{"recent"};'
shipped '{"voiceOn": false, "theme": "dark", "tempo": 1.5, "recent": ["de"]}'
file Sources/Tolvex/Page/Panel.cpp '#include "State/AppState.hpp"' \
    'bool on = state.settings().flag(SettingsKeys::voiceOn);' \
    'const std::string theme = state.settings().text(SettingsKeys::theme);' \
    'const double tempo = draft.number(SettingsKeys::tempo);' \
    'const auto recent = state.settings().list(SettingsKeys::recent);' 'state.save({{"recent", codes}});' \
    'state.save({{"voiceOn", true}, {"theme", "light"}});' 'patch["pinned"] = false;' 'patch["tempo"] = 2;' \
    '// "voiceOn"] in a comment' 'const std::string key(setting.key);' 'draft.setText(std::string(key), value);' \
    'const auto name = DebugEnvironment::value(name);' 'return settingsOf(file).value(key, fallback);' \
    'const auto shown = path.string();' 'const auto kind = string(event, "kind");'
file Sources/TolvexCore/Storage/Sessions.cpp 'if (!value.is_boolean()) throw Undecodable{};'
file Sources/TolvexCore/Cloud/Reply.cpp 'if (!found->is_string() || !size.is_number()) return std::nullopt;' \
    'const double x = number(event, "caretX").value_or(0);'
if ! "$repo/scripts/settings-readers" --root "$tree" >"$out" 2>&1; then
    fail "readings through the table and writes by key text were refused"
    sed 's/^/    /' "$out"
fi

file Sources/Tolvex/Page/About.cpp 'return !stored || !stored->is_boolean() || stored->get<bool>();'
expect_refused "an inline Boolean reading" "Sources/Tolvex/Page/About.cpp:1: reads a Boolean inline"
rm "$tree/Sources/Tolvex/Page/About.cpp"

for reading in 'settings()["pinned"]' 'draft.value("voiceOn")' 'values.find("pinned")' 'store.flag("voiceOn", true)' \
    'settings.string("theme") == "dark"' 'SettingsStore::string(values, "theme")' 'settings.number("tempo") > 0' \
    'store.integer("tempo", 1, {0, 4})' 'values["tempo"] == 0' 'settings.texts("recent").empty()' \
    'SettingsStore::list(values, "recent").empty()' 'all.find("recent") != all.end()'; do
    file Sources/Tolvex/Page/Bar.cpp "bool on = $reading;"
    expect_refused "the reading $reading" "Sources/Tolvex/Page/Bar.cpp:1: reads a setting by its key text"
done
rm "$tree/Sources/Tolvex/Page/Bar.cpp"

for reading in 'state.settings().string("dockIcon").value_or("")' 'SettingsStore::number(values, "hudOpacity").value_or(1)'; do
    file Sources/Tolvex/Page/Dock.cpp '#include "State/AppState.hpp"' "const auto shown = $reading;"
    expect_refused "the reading $reading" "Sources/Tolvex/Page/Dock.cpp:2: reads a setting with a default of its own"
done
# A view handed only the settings' role reads the settings as much as one handed the whole state.
file Sources/Tolvex/Page/Dock.cpp '#include "State/SettingsState.hpp"' \
    'const auto shown = settings.store().string("dockIcon").value_or("");'
expect_refused "a reading of its own beside the settings role" \
    "Sources/Tolvex/Page/Dock.cpp:2: reads a setting with a default of its own"
rm "$tree/Sources/Tolvex/Page/Dock.cpp"

for reading in 'state.settings().string(key)' 'SettingsStore::string(values, key_)' 'draft.value(key)' \
    'settings_->string(ModelEngines::settingKey(engine))' 'SettingsStore::string(draft.values(), setting.key)' \
    'store.string(Offer::snoozedKey) == name' 'value(oldKey).value_or("")'; do
    file Sources/Tolvex/Page/Source.cpp '#include "State/AppState.hpp"' "const auto shown = $reading;"
    expect_refused "the reading $reading" "Sources/Tolvex/Page/Source.cpp:2: reads a setting by a key passed down"
done
rm "$tree/Sources/Tolvex/Page/Source.cpp"

for test in 'value->is_string()' 'stored && stored->is_number()' 'value.is_number_integer()'; do
    file Sources/Tolvex/Page/Rate.cpp '#include "State/SettingsDraft.hpp"' "bool fits = $test;"
    expect_refused "the inline test $test" "Sources/Tolvex/Page/Rate.cpp:2: tests a setting's type inline"
done
rm "$tree/Sources/Tolvex/Page/Rate.cpp"

table 'inline constexpr Switch voiceOn{"voiceOn", false};' 'inline constexpr Switch voiceOn{"voiceOn", true};'
expect_refused "a switch in the table twice" '"voiceOn" is in the tables twice'
table 'inline constexpr Switch voice{"voiceOn", false};'
expect_refused "a switch named apart from its key" 'the switch voice is named apart from its key "voiceOn"'
table 'inline constexpr Switch voiceOn{"voiceOn", false};'

numbers 'inline constexpr NumberSetting tempo{"tempo", 0, 0};' 'inline constexpr NumberSetting tempo{"tempo", 1};'
expect_refused "a number with two defaults" '"tempo" is in the tables twice'
numbers 'inline constexpr NumberSetting tempo{"tempo", 0, 0};' 'inline constexpr NumberSetting theme{"theme", 1};'
expect_refused "a key both a text and a number" '"theme" is in the tables twice'
numbers 'inline constexpr NumberSetting tempo{"tempo", 0, 0};'
texts 'inline constexpr TextSetting look{"theme", "system"};'
expect_refused "a text named apart from its key" 'the text look is named apart from its key "theme"'
texts 'inline constexpr TextSetting theme{"theme", "system", themes};'
lists 'inline constexpr ListSetting recent{"recent"};' 'inline constexpr ListSetting recent{"recent"};'
expect_refused "a list in the table twice" '"recent" is in the tables twice'
lists 'inline constexpr ListSetting recent{"recent"};' 'inline constexpr ListSetting theme{"theme"};'
expect_refused "a key both a text and a list" '"theme" is in the tables twice'
lists 'inline constexpr ListSetting recent{"recent"};'

shipped '{"voiceOn": 1}'
expect_refused "a shipped default of 1" 'the shipped default of the switch "voiceOn" is not true or false'
shipped '{"theme": 2}'
expect_refused "a shipped text default of 2" 'the shipped default of the text "theme" is not a text'
shipped '{"tempo": true}'
expect_refused "a shipped number default of true" 'the shipped default of the number "tempo" is not a number'
for form in '"de"' '["de", 4]' '{}'; do
    shipped "{\"recent\": $form}"
    expect_refused "a shipped list default of $form" 'the shipped default of the list "recent" is not a list of texts'
done

if [ "$failures" -ne 0 ]; then
    printf '%d failure(s)\n' "$failures"
    exit 1
fi
echo "all settings-reader checks passed"
