#!/usr/bin/env bash
# Draws the six texture images again into data/ (the same files every time).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
cmake --build build/release --target make_textures -j"$(nproc)" >/dev/null
build/release/tools/make_textures data
