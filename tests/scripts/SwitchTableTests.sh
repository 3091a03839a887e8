#!/usr/bin/env bash
# Runs scripts/switch-table over small made-up trees: a table that lists exactly the switches the code reads passes;
# a switch read but not listed, one listed but no longer read, one listed twice, a row with another build or no
# description, and a README without the section fail and are named. Names quoted in comments are no readings.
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
# readme ROW...: a README whose switch section holds the rows, between other sections that name switches too.
readme() {
    file README.md '# Tolvex' '' '`TOLVEX_DEPS` moves the prefix.' '' '## Development switches' '' \
        '| Switch | What it does | Build |' '|---|---|---|' "$@" '' '## Run' '' '| `TOLVEX_STRAY` | not a row of the table | development |'
}
# expect_refused WHAT TEXT: the check fails and names TEXT.
expect_refused() {
    if "$repo/scripts/switch-table" --root "$tree" >"$out" 2>&1; then
        fail "$1 passed"
    elif ! grep -qF "$2" "$out"; then
        fail "$1 is not named"
        sed 's/^/    /' "$out"
    fi
}
expect_passed() {
    if ! "$repo/scripts/switch-table" --root "$tree" >"$out" 2>&1; then
        fail "$1 was refused"
        sed 's/^/    /' "$out"
    fi
}

debug_row='| `TOLVEX_DEBUG` | writes the log | every build |'
folder_row='| `TOLVEX_SNAPSHOT` | pictures into a folder | development |'
file Sources/TolvexCore/App/DebugLog.cpp 'if (!DebugEnvironment::value("TOLVEX_DEBUG")) return;' \
    '// A comment may quote "TOLVEX_OLD" without reading it.' '/* nor "TOLVEX_OLDER" here */'
file helpers/fieldwatch/Log.cpp 'const auto level = DebugEnvironment::value("TOLVEX_DEBUG");'
file tools/gallery/Gallery.cpp 'const auto folder = values.find("TOLVEX_SNAPSHOT");' 'const char* url = "http://a/b"; // "TOLVEX_X"'
file tests/Tolvex/AppTests.cpp 'setenv("TOLVEX_ONLY_IN_TESTS", "1", 1);'
readme "$debug_row" '**Checks**' '' '| Switch | What it does | Build |' '|---|---|---|' "$folder_row"
expect_passed "a table of exactly the switches read"

file Sources/Tolvex/Shell/Start.cpp 'if (DebugEnvironment::value("TOLVEX_NEW_SWITCH")) start();'
expect_refused "a switch read but not listed" \
    "Sources/Tolvex/Shell/Start.cpp:1: reads TOLVEX_NEW_SWITCH, which the table of README.md does not list"
rm "$tree/Sources/Tolvex/Shell/Start.cpp"

readme "$debug_row" "$folder_row" '| `TOLVEX_GONE` | did something once | development |'
expect_refused "a switch listed but not read" "README.md:11: lists TOLVEX_GONE, which the code no longer reads"

readme "$debug_row" "$folder_row" '| `TOLVEX_OLD` | quoted in a comment only | development |'
expect_refused "a switch quoted only in a comment" "lists TOLVEX_OLD, which the code no longer reads"

readme "$debug_row" "$folder_row" '| `TOLVEX_DEBUG` | again | every build |'
expect_refused "a switch listed twice" "README.md:11: TOLVEX_DEBUG is listed twice (first at README.md:9)"

readme "$debug_row" '| `TOLVEX_SNAPSHOT` | pictures into a folder | shipped only |'
expect_refused "a row with another build" 'README.md:10: TOLVEX_SNAPSHOT is honoured by "shipped only"'

readme "$debug_row" '| `TOLVEX_SNAPSHOT` |  | development |'
expect_refused "a row without a description" "README.md:10: TOLVEX_SNAPSHOT has no line of what it does"

file README.md '# Tolvex' '' '| `TOLVEX_DEBUG` | writes the log | every build |'
expect_refused "a README without the section" 'README.md: has no section "Development switches"'

if [ "$failures" -ne 0 ]; then
    printf '%d failure(s)\n' "$failures"
    exit 1
fi
echo "all switch-table checks passed"
