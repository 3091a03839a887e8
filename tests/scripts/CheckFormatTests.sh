#!/usr/bin/env bash
# Runs scripts/check-format over a small made-up tree with the repository's style: formatted files pass, an
# unformatted one fails and is named with the command that formats it, and an include block out of order counts.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/../support/ScriptChecks.sh"

tree=$work/tree
mkdir -p "$tree/Sources/A"
cp "$repo/.clang-format" "$tree/"
printf '#include "A/B.hpp"\n\nint main() { return b(); }\n' >"$tree/Sources/A/Main.cpp"
printf '#pragma once\n\ninline int b() { return 0; }\n' >"$tree/Sources/A/B.hpp"

out=$work/out
"$repo/scripts/check-format" "$tree" >"$out" 2>&1 || { fail "a formatted tree was refused"; sed 's/^/    /' "$out"; }

printf 'int  main( ) {return 0;}\n' >"$tree/Sources/A/Main.cpp"
printf '#pragma once\n\n#include "A/C.hpp"\n#include <vector>\n' >"$tree/Sources/A/B.hpp"
if "$repo/scripts/check-format" "$tree" >"$out" 2>&1; then fail "unformatted files passed"; fi
[ "$(wc -l <"$out")" -eq 1 ] || { fail "the hint is not one line"; sed 's/^/    /' "$out"; }
grep -qF "Sources/A/Main.cpp" "$out" || { fail "the unformatted file is not named"; sed 's/^/    /' "$out"; }
grep -qF "Sources/A/B.hpp" "$out" || { fail "the include block out of order is not named"; sed 's/^/    /' "$out"; }
grep -qF "clang-format -i" "$out" || { fail "the hint does not say how to format"; sed 's/^/    /' "$out"; }

if [ "$failures" -ne 0 ]; then
    printf '%d failure(s)\n' "$failures"
    exit 1
fi
echo "all format checks passed"
