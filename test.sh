#!/usr/bin/env bash
# Builds and runs every test: the unit, GL and end-to-end tests, the unit and GL
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# render-farm recipes over ssh and Slurm (as root), and the fuzz targets for a
# bounded time. The offscreen renderer's end-to-end tests run
# before any X server; then it starts its own Xvfb for the tests that need one.
# A failed run ends with the failed tests' names and counts, step by step; a
# skipped test says why; each step's output stays in build/test-results.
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
# Each step's ctest output and JUnit file, for the closing report of the failed tests.
results=$PWD/build/test-results
rm -rf "$results"
mkdir -p "$results"
steps=()
run_tests() {  # STEP BUILD_DIR CTEST_ARGUMENT...
  local step=$1 dir=$2
  shift 2
  local name
  name=$results/$((${#steps[@]} / 2 + 1))
  echo "== $step"
  ctest --test-dir "$dir" --output-on-failure --output-junit "$name.xml" "$@" | tee "$name.log" || status=1
  python3 tools/test-report.py skipped "$name.log" "$name.xml" || true
  steps+=("$step" "$name.log")
}

# The offscreen renderer's end-to-end tests run first, while no X server runs.
unset DISPLAY WAYLAND_DISPLAY
run_tests "Offscreen rendering with no X server" build/test -R '^render(_outputs|_animation)?_e2e_test$'

# The render-farm recipes need root: network namespaces, a user, sshd and Slurm.
if [ "$(id -u)" -eq 0 ]; then
  run_tests "Render farm recipes over ssh and on Slurm" build/test -L farm
else
  echo "== Render farm recipes over ssh and on Slurm"
  echo "skipped: not root (the farm test makes network namespaces, a user, sshd and Slurm daemons)"
fi

. tools/xvfb.sh
start_private_xvfb
run_tests "Unit, GL and end-to-end tests on the virtual display $DISPLAY" \
  build/test -j"$jobs" -E '^render(_outputs|_animation)?_e2e_test$' -LE farm
run_tests "Unit and GL tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
  build/asan -j"$jobs" -L 'unit|gl'
echo "== Fuzz targets"
fuzz_failures=()
tools/run-fuzzers.sh build/fuzz | tee "$results/fuzz.log" || status=1
read -r -a failed_fuzzers <<<"$(sed -n 's/^Fuzz targets that failed: //p' "$results/fuzz.log")"
[ ${#failed_fuzzers[@]} -eq 0 ] || fuzz_failures=(--failed "Fuzz targets: ${failed_fuzzers[*]}")

if [ "$status" -eq 0 ]; then
  echo "All tests passed."
else
  python3 tools/test-report.py summary "${fuzz_failures[@]}" "${steps[@]}" || true
  echo "test.sh: some tests FAILED (named above; their output is in $results)."
fi
exit "$status"
