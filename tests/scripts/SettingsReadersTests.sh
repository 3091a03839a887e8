#!/usr/bin/env bash
# Runs scripts/settings-readers over small made-up trees: readings through the table pass; an inline Boolean test,
# a switch read by its key text, a switch in the table twice and a shipped default that is not a Boolean fail and
# are named.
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
shipped '{"voiceOn": false}'
file Sources/Tolvex/Page/Panel.cpp 'bool on = state.settings().flag(SettingsKeys::voiceOn);' \
    'state.save({{"voiceOn", true}});' 'patch["pinned"] = false;' '// "voiceOn"] in a comment'
file Sources/TolvexCore/Storage/Sessions.cpp 'if (!value.is_boolean()) throw Undecodable{};'
if ! "$repo/scripts/settings-readers" --root "$tree" >"$out" 2>&1; then
    fail "readings through the table and writes by key text were refused"
    sed 's/^/    /' "$out"
fi

file Sources/Tolvex/Page/About.cpp 'return !stored || !stored->is_boolean() || stored->get<bool>();'
expect_refused "an inline Boolean reading" "Sources/Tolvex/Page/About.cpp:1: reads a Boolean inline"
rm "$tree/Sources/Tolvex/Page/About.cpp"

for reading in 'settings()["pinned"]' 'draft.value("voiceOn")' 'values.find("pinned")' 'store.flag("voiceOn", true)'; do
    file Sources/Tolvex/Page/Bar.cpp "bool on = $reading;"
    expect_refused "the reading $reading" "Sources/Tolvex/Page/Bar.cpp:1: reads a switch by its key text"
done
rm "$tree/Sources/Tolvex/Page/Bar.cpp"

table 'inline constexpr Switch voiceOn{"voiceOn", false};' 'inline constexpr Switch voiceOn{"voiceOn", true};'
expect_refused "a switch in the table twice" '"voiceOn" is in the table twice'
table 'inline constexpr Switch voice{"voiceOn", false};'
expect_refused "a switch named apart from its key" 'the switch voice is named apart from its key "voiceOn"'
table 'inline constexpr Switch voiceOn{"voiceOn", false};'

shipped '{"voiceOn": 1}'
expect_refused "a shipped default of 1" 'the shipped default of the switch "voiceOn" is not true or false'

if [ "$failures" -ne 0 ]; then
    printf '%d failure(s)\n' "$failures"
    exit 1
fi
echo "all settings-reader checks passed"
