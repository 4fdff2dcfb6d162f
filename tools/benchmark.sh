#!/usr/bin/env bash
# Builds the program's Release configuration and runs the frame benchmark from
# data/ on a private Xvfb (Mesa's software renderer) whose screen holds a
# 1920 x 1080 view. Arguments go to bench_frames (seconds per measurement).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
cmake --build build/release --target bench_frames -j"$(nproc)" >/dev/null

. tools/xvfb.sh
start_private_xvfb 2048x1200x24

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) threads"
cd data
../build/release/tools/bench_frames "$@"
