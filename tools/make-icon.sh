#!/usr/bin/env bash
# Draws the desktop entry's icon again with modeler-render and ImageMagick:
# packaging/vandrel-modeler.png, the happy lamp seen from close by, 256 x 256.
# The same file every time: no date is written into it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh gallery
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
cmake --build build/release --target modeler-render -j"$(nproc)" >/dev/null

convert=$(command -v convert-im6.q16 || command -v convert)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Camera (elevation, azimuth, dolly, twist, look-at point): close, a little from the side.
echo "0.250000 2.500000 -17.000000 0 0.3 2.3 0" >"$work/icon.pos"
build/release/bin/modeler-render -q "$work/icon.pos" --set 12=1 --size 256x256 --bmp "$work/icon.bmp"
"$convert" "$work/icon.bmp" -define png:exclude-chunks=date,time packaging/vandrel-modeler.png
ls -l packaging/vandrel-modeler.png
