# Sourced by the tests of the repository's scripts: sets `repo` (the repository) and `work` (a private folder,
# removed at exit), and gives `fail`, which names a failed check and counts it in `failures`.
repo=$(cd "$(dirname "${BASH_SOURCE[1]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }
