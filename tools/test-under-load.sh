#!/usr/bin/env bash
# Runs the built test suite again and again while every core is kept busy by a
# busy loop of its own, and counts each test's failures by name: faults of
# timing that an idle machine hides show up under load. The load starts with
# the script and stops when it ends, also on Ctrl+C.
#   tools/test-under-load.sh [-n RUNS] [-j JOBS] [--build-root DIR] [-- CTEST_ARGUMENT...]
# One run is the ctest part of ./test.sh (no builds, no fuzzing): on DIR/test
# (default build/test) the offscreen tests with no X server, the farm tests when
# root, then every other test on a private Xvfb; and the unit and GL tests of
# DIR/asan when that tree exists. Build the trees first (./test.sh does).
# RUNS defaults to 10, JOBS to the number of cores; CTEST_ARGUMENTs go to every
# ctest (for instance -R completion). Exits 1 if any test failed in any run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=10 jobs=$(nproc) build_root=$root/build
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=${2:?-n takes a number of runs}; shift 2 ;;
    -j) jobs=${2:?-j takes a number of jobs}; shift 2 ;;
    --build-root) build_root=$(realpath "${2:?--build-root takes a folder}"); shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "tools/test-under-load.sh: unknown argument '$1' (see the top of the script)" >&2; exit 2 ;;
  esac
done
[[ $runs =~ ^[1-9][0-9]*$ && $jobs =~ ^[1-9][0-9]*$ ]] ||
  { echo "tools/test-under-load.sh: RUNS and JOBS must be whole numbers from 1" >&2; exit 2; }
if [ ! -f "$build_root/test/CTestTestfile.cmake" ]; then
  echo "tools/test-under-load.sh: no test build in $build_root/test: run ./test.sh once first." >&2
  exit 1
fi
logs=$build_root/load-runs
rm -rf "$logs"
mkdir -p "$logs"
report=$root/tools/test-report.py
offscreen='^render(_outputs|_animation)?_e2e_test$'

# The load: one busy loop on each core this process may use, stopped on exit.
load=()
stop_load() {
  [ ${#load[@]} -eq 0 ] || kill "${load[@]}" 2>/dev/null || true
  wait "${load[@]}" 2>/dev/null || true
}
trap stop_load EXIT
trap 'exit 130' INT TERM
read -r -a cores <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
for core in "${cores[@]}"; do
  taskset -c "$core" bash -c 'while :; do :; done' &
  load+=($!)
done
echo "${load[*]}" >"$logs/load.pids"
echo "Load: ${#load[@]} busy loops, one on each core; $runs runs of the suite with ctest -j$jobs."

# ctest_part RUN PART BUILD_DIR CTEST_ARGUMENT...: one ctest, its output in the
# logs; the failed tests (a line each: RUN NAME (WHY), the name after "asan/" for
# the tree of that name) added to $logs/failed and
# the number of tests it ran to $logs/run$RUN.count.
ctest_part() {
  local run=$1 part=$2 dir=$3
  shift 3
  local log=$logs/run$run-$part.log
  ctest --test-dir "$dir" --output-on-failure "$@" "${extra[@]}" >"$log" 2>&1 || true
  sed -n 's/^[0-9]*% tests passed, [0-9]* tests\{0,1\} failed out of \([0-9]*\)$/\1/p' "$log" \
    >>"$logs/run$run.count"
  local tree
  tree=$(basename "$dir")
  [ "$tree" = test ] && tree= || tree+=/
  python3 "$report" failed "$log" | sed "s|^|$run $tree|" >>"$logs/failed"
}

# One run of the suite; the display part on a private Xvfb of the run's own.
one_run() {
  local run=$1
  (unset DISPLAY WAYLAND_DISPLAY; ctest_part "$run" offscreen "$build_root/test" -R "$offscreen")
  if [ "$(id -u)" -eq 0 ]; then
    ctest_part "$run" farm "$build_root/test" -L farm
  fi
  (. "$root/tools/xvfb.sh"
   start_private_xvfb >"$logs/run$run-xvfb.log" 2>&1 || { echo "$run Xvfb (did not start)" >>"$logs/failed"; exit 0; }
   ctest_part "$run" display "$build_root/test" -j"$jobs" -E "$offscreen" -LE farm
   if [ -f "$build_root/asan/CTestTestfile.cmake" ]; then
     ctest_part "$run" asan "$build_root/asan" -j"$jobs" -L 'unit|gl'
   fi)
}

: >"$logs/failed"
started=$SECONDS
for ((run = 1; run <= runs; run++)); do
  run_started=$SECONDS
  before=$(wc -l <"$logs/failed")
  one_run "$run"
  failed_now=$(($(wc -l <"$logs/failed") - before))
  names=$(sed -n "$((before + 1)),\$p" "$logs/failed" | cut -d' ' -f2- | paste -sd, - | sed 's/,/, /g')
  tests_in_run=$(awk '{ n += $1 } END { print n + 0 }' "$logs/run$run.count" 2>/dev/null || echo 0)
  echo "run $run/$runs: $tests_in_run tests, $failed_now failed${names:+: $names} ($((SECONDS - run_started)) s)"
done

total=$(wc -l <"$logs/failed")
elapsed=$((SECONDS - started))
echo "$runs runs under load in $((elapsed / 60)) min $((elapsed % 60)) s: $total failures; logs in $logs"
if [ "$total" -eq 0 ]; then
  exit 0
fi
# Each failed test with the number of runs it failed in, the most often first.
echo "Failures by test:"
cut -d' ' -f2 "$logs/failed" | sort | uniq -c | sort -rn |
  while read -r count name; do
    why=$(awk -v name="$name" '$2 == name { $1 = ""; $2 = ""; print substr($0, 3) }' "$logs/failed" |
          sort -u | paste -sd' ' -)
    echo "  $name: failed in $count of $runs runs $why"
  done
exit 1
