#!/usr/bin/env bash
# Builds the program's Release configuration and runs the frame benchmark from
# data/ on a private Xvfb (Mesa's software renderer) whose screen holds a
# 1920 x 1080 view. Arguments go to bench_frames (seconds per measurement).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
cmake --build build/release --target bench_frames -j"$(nproc)" >/dev/null

fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 2048x1200x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$fd_file"' EXIT
for _ in $(seq 1 100); do
  if [ -s "$fd_file" ]; then break; fi
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$fd_file")"
for _ in $(seq 1 100); do
  if xdpyinfo >/dev/null 2>&1; then break; fi
  sleep 0.05
done

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) threads"
cd data
../build/release/tools/bench_frames "$@"
