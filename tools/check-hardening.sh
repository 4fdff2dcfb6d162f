#!/usr/bin/env bash
# Shows that Debian's hardening flags change no output: builds modeler-render for
# Release with them (build/release, as the package is built) and without them
# (build/release-plain), then compares what the two write with compare-builds.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-6}
for variant in release:ON release-plain:OFF; do
  dir=build/${variant%%:*}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF -DMODELER_HARDENING="${variant#*:}" >/dev/null
  cmake --build "$dir" -j"$jobs" --target modeler-render >/dev/null
done
exec tools/compare-builds.sh build/release-plain/bin build/release/bin
