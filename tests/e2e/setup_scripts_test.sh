#!/usr/bin/env bash
# The scripts a new user runs first, on a machine that lacks something: a missing
# package for a user without root or sudo, for one whom sudo refuses, as root
# (with the count and download size of a package apt knows), while making the
# Debian package, and test.sh with no npm registry in reach. Each says what failed and
# what to do on standard error; the package's path is all make-package.sh prints.
#   setup_scripts_test.sh SOURCE_DIR
# Exits 77 (skipped) when it cannot run every case here: as root, with network
# namespaces.
set -euo pipefail
source=$1
work=$(mktemp -d)
chmod 755 "$work"
user=
cleanup() {
  [ -z "$user" ] || userdel -r "$user" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

if [ "$(id -u)" -ne 0 ] || ! unshare -n true 2>/dev/null; then
  echo "Not run: the cases need root (a throwaway user, a network namespace)."
  exit 77
fi

# A package name that this machine has not installed.
absent=vandrel-modeler-absent-package
if dpkg-query -W -f='${Status}' "$absent" 2>/dev/null | grep -q "install ok installed"; then
  echo "FAILED: $absent is installed here" >&2
  exit 1
fi

# The scripts in a tree of their own, readable by any user.
tree=$work/tree
mkdir -p "$tree/tools"
cp "$source/test.sh" "$tree/"
cp "$source"/tools/{install-deps.sh,install-npm-tools.sh,make-package.sh,xvfb.sh} "$tree/tools/"
chmod -R a+rX "$tree"

# run NAME COMMAND...: runs it, keeping its status and both outputs in $work/NAME.*.
run() {
  local name=$1
  shift
  local status=0
  "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  echo "$status" >"$work/$name.status"
}
status_of() { cat "$work/$1.status"; }
expect_status() {
  [ "$(status_of "$1")" = "$2" ] ||
    fail "$1: exit status $(status_of "$1"), expected $2; it said: $(cat "$work/$1.err")"
}
expect_no_output() {
  [ ! -s "$work/$1.out" ] || fail "$1 wrote on standard output: $(cat "$work/$1.out")"
}
expect_said() {
  grep -qF -- "$2" "$work/$1.err" || fail "$1 did not say \"$2\"; it said: $(cat "$work/$1.err")"
}

# Everything present: nothing at all is said.
run present "$tree/tools/install-deps.sh" run
expect_status present 0
expect_no_output present
[ ! -s "$work/present.err" ] || fail "with everything present it said: $(cat "$work/present.err")"

# A user without root and without sudo on PATH: the command to run as root, and no attempt.
user=vmdeps$$
useradd --no-create-home --home-dir "$work" --shell /bin/bash "$user"
nosudo=$work/bin
mkdir "$nosudo"
for dir in /usr/local/bin /usr/bin /bin; do
  for program in "$dir"/*; do
    name=$(basename "$program")
    [ "$name" = sudo ] || [ -e "$nosudo/$name" ] || ln -s "$program" "$nosudo/$name"
  done
done
run no_sudo runuser -u "$user" -- env PATH="$nosudo" MODELER_MORE_PACKAGES="$absent" \
  "$tree/tools/install-deps.sh" run
expect_status no_sudo 1
expect_no_output no_sudo
expect_said no_sudo "missing packages: $absent"
expect_said no_sudo "Run as root:"
expect_said no_sudo "apt-get install --no-install-recommends $absent"
grep -q "command not found" "$work/no_sudo.err" && fail "no_sudo reached for a command that is not there"

# make-package.sh for that user: its output stays empty, the reason comes from the check.
run package_no_sudo runuser -u "$user" -- env PATH="$nosudo" MODELER_MORE_PACKAGES="$absent" \
  "$tree/tools/make-package.sh"
expect_status package_no_sudo 1
expect_no_output package_no_sudo
expect_said package_no_sudo "apt-get install --no-install-recommends $absent"

# The same user with sudo, which refuses (no terminal to ask the password on):
# sudo is named as what failed, and apt is not reached.
run sudo_refused runuser -u "$user" -- setsid -w env PATH=/usr/bin:/bin MODELER_MORE_PACKAGES="$absent" \
  "$tree/tools/install-deps.sh" run </dev/null
expect_status sudo_refused 1
expect_no_output sudo_refused
expect_said sudo_refused "sudo failed"
expect_said sudo_refused "apt-get install --no-install-recommends $absent"
grep -q "could not install" "$work/sudo_refused.err" && fail "sudo_refused blamed apt for sudo's refusal"

# make-package.sh with everything present, on a project whose package holds one
# file: one line, the absolute path of the .deb it made.
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(one-file VERSION 1.0 LANGUAGES NONE)
install(FILES CMakeLists.txt DESTINATION share/doc/one-file)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME one-file)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The test")
include(CPack)
CMAKE
run package "$tree/tools/make-package.sh"
expect_status package 0
deb=$(cat "$work/package.out")
if [ "$(wc -l <"$work/package.out")" -ne 1 ] || [ "${deb:0:1}" != / ] || [ "${deb%.deb}" = "$deb" ]; then
  fail "make-package.sh printed more or less than a .deb's absolute path: $deb"
elif [ "$(dpkg-deb --field "$deb" Package)" != one-file ]; then
  fail "make-package.sh printed $deb, which is not the package it made"
fi

# As root, with apt unable to get it (no network, no such package): apt's reason,
# then what to install, all on standard error.
run as_root unshare -n env MODELER_MORE_PACKAGES="$absent" "$tree/tools/install-deps.sh" run
expect_status as_root 1
expect_no_output as_root
expect_said as_root "Installing missing packages: $absent"
expect_said as_root "could not install $absent"

# As root, a package apt knows but cannot fetch (no network): before it starts,
# the count of packages apt will install and the size of their download.
candidate=
for name in cowsay sl fortune-mod bsdgames; do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" && continue
  inst=$(apt-get -s -qq install --no-install-recommends "$name" 2>/dev/null | grep -c '^Inst ' || true)
  fetch=$(apt-get --print-uris -qq install --no-install-recommends "$name" 2>/dev/null | grep -c "^'" || true)
  # Every package still to download, so that nothing is installed from apt's cache.
  if [ "$inst" -gt 0 ] && [ "$inst" = "$fetch" ]; then candidate=$name; break; fi
done
if [ -z "$candidate" ]; then
  fail "no package of cowsay, sl, fortune-mod and bsdgames is both unknown to dpkg and uncached here"
else
  run as_root_plan unshare -n env MODELER_MORE_PACKAGES="$candidate" "$tree/tools/install-deps.sh" run
  expect_status as_root_plan 1
  expect_said as_root_plan "apt-get will install $inst packages: "
  grep -q "packages: [0-9.,]* [kMG]\{0,1\}B to download, [0-9.,]* [kMG]\{0,1\}B on disk" "$work/as_root_plan.err" ||
    fail "as_root_plan gave no download and disk size: $(cat "$work/as_root_plan.err")"
  expect_said as_root_plan "could not install $candidate"
  dpkg-query -W -f='${Status}' "$candidate" 2>/dev/null | grep -q "install ok installed" &&
    fail "as_root_plan installed $candidate"
fi

# test.sh with no npm registry in reach and the validator never fetched: it stops
# before building, naming the step, and says that no test ran. Its first step
# needs every test package in place, as after a run of test.sh.
if ! unshare -n "$tree/tools/install-deps.sh" test >/dev/null 2>&1; then
  fail "the test packages are not all installed: run tools/install-deps.sh test first"
fi
run no_registry unshare -n env npm_config_cache="$work/npm-cache" npm_config_fetch_retries=0 \
  "$tree/test.sh"
expect_status no_registry 1
expect_said no_registry "Fetching the glTF validator failed"
expect_said no_registry "no test ran"
expect_said no_registry "could not fetch gltf-validator"
grep -q "Building" "$work/no_registry.out" && fail "test.sh built before it had the validator"
[ ! -e "$tree/build/asan" ] || fail "test.sh made build/asan before it had the validator"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "Each script said what was missing and what to run, on standard error."
