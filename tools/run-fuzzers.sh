#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for a bounded time on its seed corpus.
#   tools/run-fuzzers.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$1
seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
failed=()
for fuzzer in "$build"/tests/*_fuzz; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=$(mktemp -d)
  cp "$root/tests/fuzz/${name%_fuzz}_seeds/"* "$corpus"/ 2>/dev/null || true
  echo "-- $name for ${seconds}s"
  if ASAN_OPTIONS=detect_leaks=1 "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1; then
    echo "   no crash, no leak ($(grep -c . "$corpus.log" || true) log lines)"
  else
    echo "   FAILED:"; tail -n 40 "$corpus.log"; status=1; failed+=("$name")
  fi
  rm -rf "$corpus" "$corpus.log"
done
[ ${#failed[@]} -eq 0 ] || echo "Fuzz targets that failed: ${failed[*]}"
exit "$status"
