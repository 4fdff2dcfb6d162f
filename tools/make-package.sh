#!/usr/bin/env bash
# Builds the Release configuration and makes the Debian package from it with
# CPack; prints the package's absolute path on standard output and nothing else
# (all it says goes to standard error), so that deb=$(tools/make-package.sh)
# holds the path. Install it with: sudo apt install "$deb" (as root: apt install "$deb")
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh package >&2
echo "Building build/release and its Debian package" >&2
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" >/dev/null
cd build/release
if ! log=$(cpack -G DEB 2>&1); then
  echo "$log" >&2
  echo "tools/make-package.sh: cpack could not make the package" >&2
  exit 1
fi
deb=$(sed -n 's|^CPack: - package: \(.*\) generated\.$|\1|p' <<<"$log")
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "$log" >&2
  echo "tools/make-package.sh: cpack named no package it made" >&2
  exit 1
fi
echo "$deb"
