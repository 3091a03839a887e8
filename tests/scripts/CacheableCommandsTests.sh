#!/usr/bin/env bash
# Checks the commands that a build runs (`ninja -t commands`) for compiler macros that hold the checkout's or the
# build's folder. The compiler cache hashes a compile command with the folders of its include paths made relative,
# but not the text of a macro: a file compiled with such a macro misses the cache in every new clone and build
# folder. One file may: tests/support/TestPaths.cpp, which gives every test the folders.
# usage: CacheableCommandsTests.sh BUILD_FOLDER
set -u

source "$(dirname "${BASH_SOURCE[0]}")/../support/ScriptChecks.sh"

build=$(cd "${1:?usage: $0 BUILD_FOLDER}" && pwd)

# Prints "<file>: <macro>" for each macro of a compile command of build folder $1 that names the repository or $1.
folder_macros() {
  ninja -C "$1" -t commands | python3 -c '
import shlex, sys
repo, build = sys.argv[1:]
allowed = repo + "/tests/support/TestPaths.cpp"
for line in sys.stdin:
    args = shlex.split(line)
    if "-c" not in args:
        continue
    source = args[args.index("-c") + 1]
    if source == allowed:
        continue
    for arg in args:
        if arg.startswith("-D") and (repo in arg or build in arg):
            print(f"{source}: {arg[2:]}")
' "$repo" "$1"
}

found=$(folder_macros "$build")
[[ -n $found ]] && fail "macros that name the checkout's folders, so that their files miss the compiler cache:
$found"

# The check itself finds such a macro, in a build of its own.
fake=$work/fake
mkdir -p "$fake"
cat >"$fake/build.ninja" <<EOF
rule cxx
  command = c++ \$defines -o \$out -c \$in
build Other.o: cxx $repo/tests/Other.cpp
  defines = -DSIZE=3 -DARCHIVE=\\"$fake/lib.a\\"
build TestPaths.o: cxx $repo/tests/support/TestPaths.cpp
  defines = -DTOLVEX_TEST_BUILD_DIR=\\"$fake\\"
EOF
found=$(folder_macros "$fake")
[[ $found == "$repo/tests/Other.cpp: ARCHIVE=\"$fake/lib.a\"" ]] ||
  fail "the made-up build's macro was not found alone: ${found:-nothing found}"

((failures == 0)) && echo "no compile command names the checkout's folders in a macro"
exit $((failures > 0))
