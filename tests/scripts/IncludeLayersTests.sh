#!/usr/bin/env bash
# Runs scripts/include-layers over small made-up trees: includes down the layers pass, an upward one fails and is
# named.
set -u

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

# source FILE INCLUDE...: a source file of the tree that includes the given headers.
source_file() {
    local file=$work/tree/$1
    shift
    mkdir -p "$(dirname "$file")"
    : >"$file"
    for name in "$@"; do printf '#include "%s"\n' "$name" >>"$file"; done
}

source_file Sources/TolvexCore/Text/Words.hpp
source_file Sources/TolvexCore/Data/Bytes.hpp "Text/Words.hpp"
source_file Sources/Platform/Files.hpp "Text/Words.hpp" "Bytes.hpp"
source_file Sources/TolvexCore/Net/Session.hpp "Platform/Files.hpp" "Data/Bytes.hpp" "Settings/Store.hpp"
source_file Sources/TolvexCore/Settings/Store.hpp "Net/Session.hpp"
source_file Sources/TolvexCore/Cloud/Client.cpp "Net/Session.hpp" "Recognition/Speech.hpp"
source_file Sources/TolvexCore/Recognition/Speech.hpp "Cloud/Client.hpp"
source_file helpers/tool/main.cpp "Cloud/Client.hpp" "Platform/Files.hpp" "Local.hpp"
source_file helpers/tool/Local.hpp
source_file Sources/TolvexCore/Cloud/Client.hpp

out=$work/out
if ! "$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1; then
    fail "includes down the layers and across one layer were refused"
    sed 's/^/    /' "$out"
fi
"$repo/scripts/include-layers" --root "$work/tree" --list >"$out" 2>&1
grep -qF "TolvexCore/Net (base core) -> Platform (platform): 1" "$out" ||
    { fail "the list does not count Net's include of Platform"; sed 's/^/    /' "$out"; }

# Upward: a toolkit that includes a base core folder, a platform file that includes a feature folder.
source_file Sources/TolvexCore/Text/Words.hpp "App/Facts.hpp"
source_file Sources/TolvexCore/App/Facts.hpp
source_file Sources/Platform/Files.hpp "Cloud/Client.hpp"
if "$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1; then
    fail "upward includes passed"
fi
grep -qF 'Sources/TolvexCore/Text/Words.hpp: includes "App/Facts.hpp"' "$out" ||
    { fail "the toolkit's upward include is not named"; sed 's/^/    /' "$out"; }
grep -qF 'Sources/Platform/Files.hpp: includes "Cloud/Client.hpp"' "$out" ||
    { fail "the platform file's upward include is not named"; sed 's/^/    /' "$out"; }
[ "$(wc -l <"$out")" -eq 2 ] || { fail "more than the two upward includes were named"; sed 's/^/    /' "$out"; }

# A base core folder that includes a core feature folder.
source_file Sources/TolvexCore/Text/Words.hpp
source_file Sources/Platform/Files.hpp
source_file Sources/TolvexCore/Settings/Store.hpp "Cloud/Client.hpp"
"$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1 && fail "a base core folder included a feature folder"

if [ "$failures" -ne 0 ]; then
    printf '%d failure(s)\n' "$failures"
    exit 1
fi
echo "all include-layer checks passed"
