#!/usr/bin/env bash
# Builds and runs every test: the unit, GL and end-to-end tests, the unit and GL
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# render-farm recipes over ssh and Slurm (as root), and the fuzz targets for a
# bounded time. The offscreen renderer's end-to-end tests run
# before any X server; then it starts its own Xvfb for the tests that need one.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

# A step before the tests that fails ends the run, saying which step it was.
prepare() {
  local step=$1
  shift
  echo "== $step"
  if ! "$@"; then
    echo "test.sh: $step failed (its message is above); no test ran." >&2
    exit 1
  fi
}
configure_and_build() {  # BUILD_DIR TARGET|"" CMAKE_OPTION...
  local dir=$1 target=$2
  shift 2
  cmake -S . -B "$dir" "$@" >/dev/null &&
    cmake --build "$dir" -j"$jobs" ${target:+--target "$target"} >/dev/null
}

prepare "Installing the Debian packages the tests need" tools/install-deps.sh test
# Before the builds, so that an npm registry out of reach shows at once.
prepare "Fetching the glTF validator" tools/install-npm-tools.sh build/test
prepare "Building the tests" configure_and_build build/test "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
prepare "Building the tests with the sanitizers" \
  configure_and_build build/asan "" -DCMAKE_BUILD_TYPE=Debug -DMODELER_SANITIZE=ON
CXX=clang++ prepare "Building the fuzz targets" \
  configure_and_build build/fuzz modeler_fuzzers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMODELER_FUZZ=ON

status=0
# The offscreen renderer's end-to-end tests run first, while no X server runs.
echo "== Offscreen rendering with no X server"
env -u DISPLAY -u WAYLAND_DISPLAY \
  ctest --test-dir build/test -R '^render(_outputs|_animation)?_e2e_test$' --output-on-failure || status=1

# The render-farm recipes need root: network namespaces, a user, sshd and Slurm.
echo "== Render farm recipes over ssh and on Slurm"
if [ "$(id -u)" -eq 0 ]; then
  ctest --test-dir build/test -L farm --output-on-failure || status=1
else
  echo "skipped: not root (the farm test makes network namespaces, a user, sshd and Slurm daemons)"
fi

. tools/xvfb.sh
start_private_xvfb
echo "== Tests on the virtual display $DISPLAY"

echo "== Unit, GL and end-to-end tests"
ctest --test-dir build/test -j"$jobs" -E '^render(_outputs|_animation)?_e2e_test$' -LE farm \
  --output-on-failure || status=1
echo "== Unit and GL tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir build/asan -j"$jobs" -L 'unit|gl' --output-on-failure || status=1
echo "== Fuzz targets"
tools/run-fuzzers.sh build/fuzz || status=1

if [ "$status" -eq 0 ]; then
  echo "All tests passed."
else
  echo "Some tests FAILED."
fi
exit "$status"
