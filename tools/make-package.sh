#!/usr/bin/env bash
# Builds the Release configuration and makes the Debian package from it with
# CPack; prints the package's absolute path. Install it with: sudo apt install PATH
# (as root: apt install PATH)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh package
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" >/dev/null
cd build/release
cpack -G DEB | sed -n 's|^CPack: - package: \(.*\) generated\.$|\1|p'
