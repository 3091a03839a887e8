#!/usr/bin/env bash
# The switch that makes a compiler warning fail the build: the warning flags of cmake/TolvexWarnings.cmake in a
# project of two lines, scripts/setup handing TOLVEX_WERROR to the configuration, and the value CI's build passes.
# usage: WarningsTests.sh CMAKE
set -u

source "$(dirname "${BASH_SOURCE[0]}")/../support/ScriptChecks.sh"
cmake=${1:?usage: WarningsTests.sh CMAKE}
# What CI's build passes.
ci_werror=ON

# expect_in FILE TEXT WHAT
expect_in() { grep -qF -- "$2" "$1" || { fail "$3: no \"$2\" in the output"; sed 's/^/    /' "$1"; }; }

# 1. With TOLVEX_WERROR a warning of -Wall or -Wextra fails the build; without it the build goes on past both.
probe=$work/probe
mkdir -p "$probe"
cat >"$probe/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(Probe CXX)
list(APPEND CMAKE_MODULE_PATH "$repo/cmake")
include(TolvexWarnings)
add_library(probe OBJECT probe.cpp)
EOF
cat >"$probe/probe.cpp" <<'EOF'
struct Pair {
    int first;
    int second;
};
int probe() {
    int unused;
    Pair pair{1};
    return pair.first;
}
EOF

# build_probe VALUE OUT: configures and builds the probe with TOLVEX_WERROR=VALUE; its exit status is left in $status.
build_probe() {
  { "$cmake" -S "$probe" -B "$work/build-$1" -DTOLVEX_WERROR="$1" && "$cmake" --build "$work/build-$1"; } >"$2" 2>&1
  status=$?
}
build_probe ON "$work/on"
((status != 0)) || fail "the probe's warnings did not fail its build with TOLVEX_WERROR=ON"
expect_in "$work/on" "error: unused variable" "-Wall's warning as an error"
expect_in "$work/on" "error: missing initializer" "-Wextra's warning as an error"
build_probe OFF "$work/off"
((status == 0)) || { fail "the probe did not build with TOLVEX_WERROR=OFF (exit $status)"; sed 's/^/    /' "$work/off"; }
expect_in "$work/off" "warning: unused variable" "-Wall's warning"
expect_in "$work/off" "warning: missing initializer" "-Wextra's warning"

# 2. scripts/setup configures the project with the TOLVEX_WERROR it is given, OFF when none.
# configure_line OUT [VALUE]: the arguments of setup's configuration, one a line, with VALUE set when given.
configure_line() {
  (
    TOLVEX_DEPS=$work/deps TOLVEX_BUILD_DIR=$work/build
    unset TOLVEX_WERROR
    [[ -n ${2:-} ]] && export TOLVEX_WERROR=$2
    source "$repo/scripts/setup"
    run_step() { shift; "$@"; }
    cmake() { [[ $1 == --build ]] || printf '%s\n' "$@"; }
    configure_and_build
  ) >"$1" 2>&1
}
configure_line "$work/default"
expect_in "$work/default" "-DTOLVEX_WERROR=OFF" "setup without TOLVEX_WERROR"
configure_line "$work/werror" ON
expect_in "$work/werror" "-DTOLVEX_WERROR=ON" "setup with TOLVEX_WERROR=ON"

# 3. CI's build passes its value on to the test run, which hands it to setup.
mkdir -p "$work/ci/.ci" "$work/ci/scripts"
cp "$repo/.ci/run" "$work/ci/.ci/run"
printf '#!/bin/sh\necho "TOLVEX_WERROR=${TOLVEX_WERROR-unset}"\n' >"$work/ci/scripts/test"
chmod +x "$work/ci/scripts/test"
env -u TOLVEX_WERROR "$work/ci/.ci/run" >"$work/ci.out" 2>&1
expect_in "$work/ci.out" "TOLVEX_WERROR=$ci_werror" "CI's build"

((failures == 0)) && echo "all warning checks passed"
exit $((failures > 0))
