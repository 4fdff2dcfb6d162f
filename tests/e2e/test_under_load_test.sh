#!/usr/bin/env bash
# tools/test-under-load.sh on two small test trees of its own in place of the
# build trees: the offscreen tests run with no display and the others on one, a
# busy loop runs on every core while the tests run, each failure is counted by
# test name and run, and the load ends with the script, also on Ctrl+C.
#   test_under_load_test.sh SOURCE_DIR CMAKE
set -euo pipefail
source=$(realpath "$1") cmake=$2
script=$source/tools/test-under-load.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
runs=3

# TREE NAME|LABEL|COMMAND...: a ctest project in $work/build/TREE whose tests run sh COMMAND.
make_tree() {
  local tree=$1 project=$work/project-$1 entry name label command
  shift
  mkdir -p "$project"
  {
    echo 'cmake_minimum_required(VERSION 3.16)'
    echo "project($tree LANGUAGES NONE)"
    echo 'enable_testing()'
    for entry in "$@"; do
      IFS='|' read -r name label command <<<"$entry"
      printf '%s\n' "$command" >"$project/$name.sh"
      echo "add_test(NAME $name COMMAND sh \${CMAKE_SOURCE_DIR}/$name.sh)"
      echo "set_tests_properties($name PROPERTIES LABELS $label)"
    done
  } >"$project/CMakeLists.txt"
  "$cmake" -S "$project" -B "$work/build/$tree" >"$work/configure-$tree.log" 2>&1 ||
    { cat "$work/configure-$tree.log" >&2; exit 1; }
}

# Every load process named in the load's file is running (status 0) or none is (1).
load_file=$work/build/load-runs/load.pids
is_load() { grep -q 'while :; do :; done' "/proc/$1/cmdline" 2>/dev/null; }
test_tree=(
  "render_e2e_test|e2e|[ -z \"\${DISPLAY-}\" ] || { echo \"a display: \$DISPLAY\"; exit 1; }"
  "display_test|gl|xdpyinfo >/dev/null"
  "load_test|unit|for p in \$(cat $load_file); do grep -q 'while :' /proc/\$p/cmdline || exit 1; done; [ \$(wc -w <$load_file) -eq \$(nproc) ]"
  "even_runs_test|unit|echo x >>$work/even-count; [ \$((\$(wc -l <$work/even-count) % 2)) -eq 1 ]"
  "held_test|unit|[ ! -p $work/hold ] || { touch $work/held; cat $work/hold; }"
)
make_tree test "${test_tree[@]}"
make_tree asan "broken_test|unit|exit 1" "gui_test|gl|xdpyinfo >/dev/null" "e2e_test|e2e|exit 1"

status=0
"$script" -n "$runs" -j 2 --build-root "$work/build" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "with failures the script's exit status is $status, not 1"
# What the trees should give: even_runs_test in every second run, the sanitizer tree's
# broken_test in each (its e2e_test is not run there), nothing else.
even=$((runs / 2))
expected=("even_runs_test: failed in $even of $runs runs (Failed)"
          "asan/broken_test: failed in $runs of $runs runs (Failed)")
for line in "${expected[@]}"; do
  grep -qxF "  $line" "$work/out" || fail "the report lacks [$line]"
done
[ "$(grep -c '^  [^ ]*: failed in ' "$work/out")" -eq "${#expected[@]}" ] || fail "the report names other tests"
grep -qF "$runs runs under load in " "$work/out" && grep -qF ": $((runs + even)) failures;" "$work/out" ||
  fail "the closing line does not count $((runs + even)) failures"
grep -qF "run 2/$runs: 7 tests, 2 failed: even_runs_test (Failed), asan/broken_test (Failed) (" "$work/out" ||
  fail "run 2's line does not count its tests and name its two failures"
for pid in $(cat "$load_file"); do
  is_load "$pid" && fail "load process $pid still runs after the script ended"
done

# Ctrl+C while a test runs: the script ends, and so does its load.
mkfifo "$work/hold"
set -m  # the script a process group of its own, as a terminal's job is
"$script" -n 1 --build-root "$work/build" >"$work/held.out" 2>&1 &
job=$!
set +m
for _ in $(seq 1 600); do
  [ -e "$work/held" ] && break
  sleep 0.1
done
[ -e "$work/held" ] || fail "the held test never started: $(cat "$work/held.out")"
load=$(cat "$load_file")
kill -INT -- "-$job"
status=0
wait "$job" || status=$?
[ "$status" -ne 0 ] || fail "after Ctrl+C the script's exit status is 0"
for pid in $load; do
  is_load "$pid" && fail "load process $pid still runs after Ctrl+C"
done

if [ "$failures" -ne 0 ]; then
  echo "--- the script's output:" >&2
  cat "$work/out" >&2
  exit 1
fi
echo "The load ran with the tests and ended with the script; each failure was counted."
