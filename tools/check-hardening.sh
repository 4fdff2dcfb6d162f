#!/usr/bin/env bash
# Checks that Debian's hardening flags change no output: builds modeler-render
# for Release with and without them (build/release and build/release-plain),
# renders every draw mode at every quality, a sequence with keys and every
# output kind from both, and compares the files byte for byte. The hardened
# build renders twice: a file that differs between its own two runs is not
# stable, whatever the flags, and is reported apart.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
jobs=${JOBS:-6}
for variant in release:ON release-plain:OFF; do
  dir=build/${variant%%:*}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF -DMODELER_HARDENING="${variant#*:}" >/dev/null
  cmake --build "$dir" -j"$jobs" --target modeler-render >/dev/null
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
render() {
  local run=$1 folder=$2 build=${1%-again}
  shift 2
  mkdir -p "$work/$run/$folder"
  (cd "$work/$run/$folder" && env -u DISPLAY -u WAYLAND_DISPLAY "$source_dir/build/$build/bin/modeler-render" -q "$@")
}
for build in release release-plain release-again; do
  for mode in normal flat wireframe; do
    for quality in high medium low poor; do
      render "$build" "$mode-$quality" --mode "$mode" --quality "$quality" --set 3=2.5 --set azimuth=40 \
        --bmp picture.bmp --ray scene.ray
    done
  done
  render "$build" sequence --frames 12 --key 0="$source_dir/tests/fuzz/position_seeds/full.pos" --set 12=1 \
    --sweep elevation=10:60 --bmp f-##.bmp --ray f-##.ray --pov f-##.pov --gltf anim.glb \
    --values values.csv --video video.mp4 2>/dev/null
done
# A POV-Ray scene names its texture copies by absolute path, which holds the build's name.
for run in release-plain release-again; do
  sed -i "s|$work/$run/|$work/release/|" "$work"/$run/sequence/*.pov
done
files=0 differing=0 unstable=0
while IFS= read -r file; do
  files=$((files + 1))
  if ! cmp -s "$work/release/$file" "$work/release-again/$file"; then
    echo "NOT STABLE: $file differs between two runs of the hardened build"
    unstable=$((unstable + 1))
  elif ! cmp -s "$work/release/$file" "$work/release-plain/$file"; then
    echo "DIFFERS: $file"
    differing=$((differing + 1))
  fi
done < <(cd "$work/release" && find . -type f | sort)
echo "$files files compared: $differing differ with the hardening, $unstable differ from run to run."
[ "$differing" -eq 0 ] && [ "$files" -gt 0 ]
