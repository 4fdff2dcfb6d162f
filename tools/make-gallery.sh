#!/usr/bin/env bash
# Draws the gallery (docs/gallery.md) again from modeler-render's PNG pictures
# (--png), put together by ImageMagick:
#   docs/moods-actions.png - the four moods times the four actions, each at
#                            frame 20 of its animation, labelled;
#   docs/hop.gif           - the hop (Animation 0 to 100) as an animated GIF,
#                            written by modeler-render --video itself;
#   docs/pov-ray.png       - a pose as the modeler draws it beside POV-Ray's
#                            rendering of the tool's own .pov (when povray is there);
#   docs/gltf-blender.png  - the same pose beside Blender's Cycles rendering of
#                            the tool's own .glb (when blender is there).
# The same files every time: no date is written into them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh gallery
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
cmake --build build/release --target modeler-render -j"$(nproc)" >/dev/null

# Debian names ImageMagick 6's tools with a suffix as well.
pick() { for name in "$@"; do command -v "$name" && return; done; echo "no $1" >&2; exit 1; }
montage=$(pick montage-im6.q16 montage)

render=$PWD/build/release/bin/modeler-render
docs=$PWD/docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Cameras (elevation, azimuth, dolly, twist, look-at point): a little from the
# side, close for the moods, further back and higher for the hop.
echo "0.150000 2.550000 -19.000000 0 0 2.000000 0" >"$work/close.pos"
echo "0.200000 2.600000 -31.000000 0 0 4.500000 0" >"$work/wide.pos"

moods=(normal happy angry depressed)
actions=(nothing poke yell confuse)
tiles=()
for m in 0 1 2 3; do
  for a in 0 1 2 3; do
    name="$work/mood$m-action$a-##.png"
    "$render" -q "$work/close.pos" --set 12=$m --set 13=$a --frames 21 --range 20:20 \
      --size 256x223 --png "$name"
    tiles+=(-label "${moods[m]} / ${actions[a]}" "${name/\#\#/20}")
  done
done
"$montage" -font DejaVu-Sans -pointsize 13 -fill '#e0e0e0' -background '#1c1c1c' \
  "${tiles[@]}" -tile 4x4 -geometry +3+3 -define png:exclude-chunks=date,time \
  "$docs/moods-actions.png"

# The 101-frame hop as the tool's own looping GIF, 3/100 s a frame: three seconds a loop.
"$render" -q "$work/wide.pos" --frames 101 --sweep 11=0:100 --size 240x209 --fps 33.333333 \
  --video "$docs/hop.gif"

# The modeler's picture of the gallery pose beside another program's rendering.
side_by_side() {  # OTHER_PICTURE OTHER_LABEL OUTPUT
  "$montage" -font DejaVu-Sans -pointsize 13 -fill '#e0e0e0' -background '#1c1c1c' \
    -label "modeler (OpenGL)" "$work/modeler.png" -label "$2" \
    "$1" -tile 2x1 -geometry +3+3 -define png:exclude-chunks=date,time "$3"
  ls -l "$3"
}
pose=(-q "$work/close.pos" --set 12=1 --set 5=30 --size 400x300)

# One pose drawn by the modeler and raytraced by POV-Ray from the tool's .pov,
# which names the copies of its textures beside it in the work folder.
if command -v povray >/dev/null; then
  "$render" "${pose[@]}" --png "$work/modeler.png" --pov "$work/pose.pov"
  (cd "$work" && povray +Ipose.pov +Opovray.png +FN +W400 +H300 +A0.1 -D >povray.log 2>&1)
  side_by_side "$work/povray.png" "POV-Ray 3.7 from --pov" "$docs/pov-ray.png"
else
  echo "povray is not installed: docs/pov-ray.png is left as it is" >&2
fi

# The lamp as it starts, its spot light on the rug, through the tool's .glb,
# imported and rendered by Blender.
if command -v blender >/dev/null; then
  "$render" -q "$work/close.pos" --size 400x300 --png "$work/modeler.png" --gltf "$work/pose.glb"
  HOME=$work blender -b --factory-startup --python-exit-code 3 --python tools/render-gltf.py \
    -- "$work/pose.glb" "$work/blender.png" 400 300 >"$work/blender.log" 2>&1
  side_by_side "$work/blender.png" "Blender (Cycles) from --gltf" "$docs/gltf-blender.png"
else
  echo "blender is not installed: docs/gltf-blender.png is left as it is" >&2
fi
