#!/usr/bin/env bash
# Runs scripts/setup as a user without root would, with fake dpkg-query, apt-get, sudo, id and npm first on PATH
# and a private prefix: what it asks apt for, and that every failure is named instead of ending the run silently.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/../support/ScriptChecks.sh"

# expect_in FILE TEXT WHAT
expect_in() { grep -qF -- "$2" "$1" || { fail "$3: no \"$2\" in the output"; sed 's/^/    /' "$1"; }; }

fakes=$work/fakes
calls=$work/calls
mkdir -p "$fakes"

# Some of the packages setup asks about are not installed; dpkg-query then exits 1, as the real one does. The CJK
# and emoji fonts are among them: without them the app's Chinese, Japanese and Korean texts and emoji draw as boxes.
# Neither is Debian's Node.js, as on a fresh Debian.
cat >"$fakes/dpkg-query" <<'EOF'
#!/bin/sh
for arg; do
  case $arg in
    -*) ;;
    qt6-base-dev | libpulse-dev | fonts-noto-cjk | fonts-noto-color-emoji | nodejs | npm)
      echo "dpkg-query: no packages found matching $arg" >&2 ;;
    *) echo "ii  $arg" ;;
  esac
done
exit 1
EOF
# Not root, so setup goes through sudo.
cat >"$fakes/id" <<'EOF'
#!/bin/sh
echo 1000
EOF
# Like the real sudo, the command runs with a reset environment.
cat >"$fakes/sudo" <<EOF
#!/bin/sh
echo sudo >>"$calls"
exec env -i PATH="\$PATH" "\$@"
EOF
# apt-get records how it was called; an install fails the way apt does when FAKE_APT_FAILS is in the file.
cat >"$fakes/apt-get" <<EOF
#!/bin/sh
echo "DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-} apt-get \$*" >>"$calls"
if [ "\$1" = install ] && [ -e "$work/apt-fails" ]; then
  echo "E: Unable to locate package qt6-base-dev" >&2
  exit 100
fi
EOF
# npm fails as it does offline: its reason is hidden when it is told to be silent, and there is none at all when
# FAKE_NPM_QUIET is in the file.
cat >"$fakes/npm" <<EOF
#!/bin/sh
case " \$* " in *" --silent "* | *" --loglevel=silent "*) exit 1 ;; esac
[ -e "$work/npm-quiet" ] && exit 1
echo "npm error code ECONNREFUSED" >&2
echo "npm error network request to https://registry.npmjs.org failed" >&2
exit 1
EOF
chmod +x "$fakes"/*

# run_setup OUT [PATH]: runs setup in the private prefix; its exit status is left in $status.
run_setup() {
  rm -f "$calls"
  PATH=${2:-$fakes:$PATH} TOLVEX_DEPS=$work/deps TOLVEX_BUILD_DIR=$work/build \
    timeout 60 "$repo/scripts/setup" >"$1" 2>&1
  status=$?
}

# 1. The missing packages are installed non-interactively through sudo, and a failing npm is reported. The node and
# npm on PATH are kept: Debian's would clash with a NodeSource one.
run_setup "$work/out1"
((status == 1)) || fail "setup with a failing npm exited $status, not 1"
expect_in "$calls" "sudo" "apt-get through sudo"
expect_in "$calls" "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
fonts-noto-cjk fonts-noto-color-emoji libpulse-dev qt6-base-dev" "only the missing packages, non-interactively"
grep -q "apt-get install.*libx11-dev" "$calls" && fail "an installed package was asked for again"
expect_in "$work/out1" "npm error network request" "npm's own message"
expect_in "$work/out1" "[setup] FAILED: npm-" "the failing npm step named"

# 2. A step that fails without a word is still named, with where its log is.
touch "$work/npm-quiet"
run_setup "$work/out1b"
((status == 1)) || fail "setup with a silently failing npm exited $status, not 1"
expect_in "$work/out1b" "[setup] FAILED: npm-nodejs-whisper_0.3.1 (exit 1): no output" "the silent step named"
expect_in "$work/out1b" "its whole output is in" "the step's log named"
rm "$work/npm-quiet"

# 3. A failing apt-get install stops setup with apt's message and the step named.
touch "$work/apt-fails"
run_setup "$work/out2"
((status == 1)) || fail "setup with a failing apt-get exited $status, not 1"
expect_in "$work/out2" "E: Unable to locate package qt6-base-dev" "apt's own message"
expect_in "$work/out2" "[setup] FAILED: apt-get-install" "the failing apt step named"
rm "$work/apt-fails"

# 4. Without Node.js, setup installs Debian's; when node is still missing after that, it says what to install.
farm=$work/no-node
mkdir -p "$farm"
programs=()
for program in /usr/bin/* /usr/sbin/*; do
  case ${program##*/} in node | nodejs | npm | npx) ;; *) programs+=("$program") ;; esac
done
ln -sf -t "$farm" "${programs[@]}"
rm "$fakes/npm"
run_setup "$work/out3" "$fakes:$farm"
((status == 1)) || fail "setup without node exited $status, not 1"
expect_in "$calls" "apt-get install -y -q --no-install-recommends \
fonts-noto-cjk fonts-noto-color-emoji libpulse-dev nodejs npm qt6-base-dev" "Debian's nodejs and npm asked for"
expect_in "$work/out3" "node is missing: install Node.js with npm" "the missing node named"

# 5. A second setup waits for the one that holds the prefix.
mkdir -p "$work/deps"
rm -f "$calls"
exec {held}>"$work/deps/setup.lock"
flock "$held"
PATH=$fakes:$PATH TOLVEX_DEPS=$work/deps TOLVEX_BUILD_DIR=$work/build timeout 5 "$repo/scripts/setup" \
  >"$work/out4" 2>&1
status=$?
((status == 124)) || fail "setup did not wait for the held prefix (exit $status)"
expect_in "$work/out4" "waiting for another setup" "the wait announced"
[[ -e $calls ]] && fail "setup changed the machine while another held the prefix"

((failures == 0)) && echo "all setup checks passed"
exit $((failures > 0))
