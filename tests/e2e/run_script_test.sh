#!/usr/bin/env bash
# run.sh on a project of its own whose "modeler" is a program that ends at once:
# the first start shows the build, a start with the build up to date shows
# nothing of cmake's, only the virtual display's lines; both end with status 0.
#   run_script_test.sh SOURCE_DIR
set -euo pipefail
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

tree=$work/tree
mkdir -p "$tree/tools"
cp "$source/run.sh" "$tree/"
cp "$source"/tools/{install-deps.sh,xvfb.sh} "$tree/tools/"
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(one_program LANGUAGES C)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
add_executable(modeler modeler.c)
CMAKE
echo 'int main(void) { return 0; }' >"$tree/modeler.c"
mkdir "$work/caller"

for start in first again; do
  status=0
  (cd "$work/caller" && env -u DISPLAY -u WAYLAND_DISPLAY "$tree/run.sh") >"$work/$start.out" 2>"$work/$start.err" ||
    status=$?
  [ "$status" -eq 0 ] || fail "$start start: exit status $status: $(cat "$work/$start.err")"
done
grep -q 'Building C object' "$work/first.out" || fail "the first start did not show the build: $(cat "$work/first.out")"
grep -q 'Built target' "$work/first.out" "$work/again.out" && fail "a start showed cmake's \"Built target\" lines"
# Up to date: only what run_on_display says of the virtual display.
unexpected=$(grep -v '^No display found: running on the virtual X display :[0-9]* (Xvfb)\.$' "$work/again.out" |
             grep -v '^Press Ctrl+C to end the program; the virtual display ends with it\.$' || true)
[ -z "$unexpected" ] || fail "with the build up to date run.sh said: $unexpected"
[ ! -s "$work/again.err" ] || fail "with the build up to date run.sh said on standard error: $(cat "$work/again.err")"
[ "$failures" -eq 0 ] || exit 1
echo "run.sh showed the build once and nothing of cmake's when it was up to date."
