#!/usr/bin/env bash
# tools/compare-builds.sh on a known difference: the same modeler-render, once as
# it is and once behind a wrapper that adds --quality low. The rows whose
# pictures or meshes depend on the quality must be reported as differing and
# the exit status must be 1; the ray scene files and values, which do not
# depend on it, must be reported the same.
#   compare_builds_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(realpath "$1") source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/wrapped/bin" "$work/wrapped/share"
ln -s "$(realpath "$bin/../share/vandrel-modeler")" "$work/wrapped/share/vandrel-modeler"
printf '#!/bin/sh\nexec "%s/modeler-render" "$@" --quality low\n' "$bin" > "$work/wrapped/bin/modeler-render"
chmod +x "$work/wrapped/bin/modeler-render"

status=0
COMPARE_ONLY='^(pose-bmp|pose-ray|pose-values|pose-gltf|seq-files|bad-control)$' \
  "$source/tools/compare-builds.sh" "$bin" "$work/wrapped/bin" > "$work/report" || status=$?
cat "$work/report"
# The scratch folders of a differing run are kept; this test's own are not needed.
rm -rf "$(sed -n 's/^scratch folders kept in \([^ ]*\) .*/\1/p' "$work/report")"

failures=0
expect() {
  grep -qE -- "$1" "$work/report" || { echo "FAILED: no line matching: $1" >&2; failures=$((failures + 1)); }
}
[ "$status" -eq 1 ] || { echo "FAILED: exit status $status, not 1" >&2; failures=$((failures + 1)); }
expect '^textures: same'
expect '^DIFFERS +[0-9]+ pose-bmp +pose\.bmp$'
expect '^DIFFERS +[0-9]+ pose-gltf +pose\.glb$'
expect '^DIFFERS +[0-9]+ seq-files +f-00\.bmp, f-01\.bmp, f-02\.bmp, f-03\.bmp$'
expect '^ +modeler-render --frames 4 --size 96x72 --bmp f-##\.bmp --ray f-##\.ray --values seq\.csv$'
expect '^same +[0-9]+ pose-ray +\(exit 0, 1 file\)$'
expect '^same +[0-9]+ pose-values +\(exit 0, 1 file\)$'
expect '^same +[0-9]+ bad-control +\(exit 2, 0 files\)$'
expect '^6 command lines, [0-9]+ files: 3 command lines differ \(pose-bmp pose-gltf seq-files\)$'
[ "$failures" -eq 0 ] && echo "compare-builds found the difference"
exit "$((failures > 0))"
