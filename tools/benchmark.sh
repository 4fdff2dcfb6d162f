#!/usr/bin/env bash
# Builds the Release configuration and measures both programs on Mesa's
# software renderer (llvmpipe):
#  - the modeler's frames, with bench_frames, from data/ on a private Xvfb
#    whose screen holds a 1920 x 1080 view (arguments go to bench_frames:
#    seconds per measurement);
#  - modeler-render with no display at all, with hyperfine: start-up, a ray
#    scene sequence, POV-Ray scenes, the cost of a picture in a sequence, PNG
#    against BMP pictures (time a frame and bytes a file), glTF files (a pose
#    at High and Medium, a 61-frame animation; times and sizes; the memory of
#    an animated file at 61 and 3,000 frames), web pages (--html against
#    --gltf, and the pages' sizes), a picture sequence split over
#    1, 2 and 4 processes with --range, and antialiased pictures
#    (--antialias 1, 2 and 4) at 340 x 296 and 1920 x 1080;
#  - a run's worker processes (--jobs): a 240-frame 1280 x 720 --antialias 2
#    PNG sequence, its MP4 video and a 340 x 296 turntable on 1 core to all of
#    them (taskset), each against --jobs 1 on the same cores, three --part
#    processes on 3 cores, and the memory of all the processes (JOBS=0 leaves
#    it out; JOBS_CORES="1 2 6" picks the core counts);
#  - the video's cost, size and quality for libx264's presets, with
#    tools/video-cost.sh (VIDEO_COST=0 leaves it out: it takes about 15 minutes).
# Every measurement but the workers' is of one process (--jobs 1).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh bench
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
cmake --build build/release --target bench_frames modeler-render -j"$(nproc)" >/dev/null

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) threads"
program=$PWD/build/release/bin/modeler-render
render="$program --jobs 1"
peak_memory=$PWD/tools/peak-memory.py
out=$PWD/build/release/render-bench
rm -rf "$out"
mkdir -p "$out"

(
  . tools/xvfb.sh
  start_private_xvfb 2048x1200x24
  cd data
  ../build/release/tools/bench_frames "$@"
)

# Runs hyperfine on name/command pairs and prints each mean in milliseconds;
# keeps the means in the associative array mean_ms for the figures derived below.
# A first argument --no-shell runs the commands without a shell around them.
declare -A mean_ms
measure() {
  local csv=$out/times.csv args=() name
  if [ "$1" = --no-shell ]; then
    args+=(--shell=none)
    shift
  fi
  while [ $# -gt 0 ]; do
    args+=(-n "$1" "$2")
    shift 2
  done
  hyperfine --style none --warmup 1 --min-runs 5 --export-csv "$csv" "${args[@]}" >/dev/null
  while IFS=, read -r name mean stddev _; do
    mean_ms[$name]=$(awk -v s="$mean" 'BEGIN { printf "%.1f", s * 1000 }')
    printf '  %-44s %9s ms  (+- %s)\n' "$name" "${mean_ms[$name]}" \
      "$(awk -v s="$stddev" 'BEGIN { printf "%.1f", s * 1000 }')"
  done < <(tail -n +2 "$csv")
}

# Milliseconds per frame from two runs that differ only in their frame count.
per_frame() {
  awk -v a="${mean_ms[$1]}" -v b="${mean_ms[$2]}" -v n="$3" 'BEGIN { printf "%.1f", (b - a) / n }'
}

cd data
unset DISPLAY WAYLAND_DISPLAY
echo
echo "modeler-render with no display (EGL pbuffer); mean wall time of whole runs:"
measure --no-shell \
  "process start (--version)" "$program --version" \
  "start-up and one ray file" "$render -q --frames 1 --ray $out/one.ray" \
  "61 ray files (happy poke)" "$render -q --frames 61 --set 12=1 --set 13=1 --ray $out/poke-##.ray" \
  "start-up and one .pov" "$render -q --frames 1 --pov $out/one.pov" \
  "61 .pov files (happy poke)" "$render -q --frames 61 --set 12=1 --set 13=1 --pov $out/poke-##.pov" \
  "1 picture 340x296 High" "$render -q --frames 1 --bmp $out/small-###.bmp" \
  "61 pictures 340x296 High" "$render -q --frames 61 --bmp $out/small-###.bmp" \
  "1 picture 340x296 Poor" "$render -q --frames 1 --quality poor --bmp $out/poor-###.bmp" \
  "61 pictures 340x296 Poor" "$render -q --frames 61 --quality poor --bmp $out/poor-###.bmp" \
  "1 picture 1920x1080 High" "$render -q --frames 1 --size 1920x1080 --bmp $out/hd-##.bmp" \
  "21 pictures 1920x1080 High" "$render -q --frames 21 --size 1920x1080 --bmp $out/hd-##.bmp"
echo "  per .pov file in a sequence: $(per_frame "start-up and one .pov" "61 .pov files (happy poke)" 60) ms"
echo "  per picture in a sequence (frame, read-back and BMP file):"
echo "    340 x 296 High   $(per_frame "1 picture 340x296 High" "61 pictures 340x296 High" 60) ms"
echo "    340 x 296 Poor   $(per_frame "1 picture 340x296 Poor" "61 pictures 340x296 Poor" 60) ms"
echo "    1920 x 1080 High $(per_frame "1 picture 1920x1080 High" "21 pictures 1920x1080 High" 20) ms"

# The same frames as PNG pictures and as BMP pictures: what the encoding adds to
# a frame, and what it saves on disk.
echo
echo "PNG against BMP pictures (--png, --bmp), the same frames:"
measure --no-shell \
  "1 PNG 340x296 High" "$render -q --frames 1 --png $out/small-###.png" \
  "61 PNG 340x296 High" "$render -q --frames 61 --png $out/small-###.png" \
  "1 PNG 1920x1080 High" "$render -q --frames 1 --size 1920x1080 --png $out/hd-##.png" \
  "21 PNG 1920x1080 High" "$render -q --frames 21 --size 1920x1080 --png $out/hd-##.png"
printf '%-22s%8s%11s%12s%12s\n' "  per picture:" BMP PNG "BMP file" "PNG file"
for shot in "340x296 small 61 60 ###" "1920x1080 hd 21 20 ##"; do
  read -r size name frames steps hashes <<<"$shot"
  first=$(printf '%0*d' ${#hashes} 0)
  printf '    %-12s High %8s ms %7s ms %8s kB %8s kB\n' "$size" \
    "$(per_frame "1 picture $size High" "$frames pictures $size High" "$steps")" \
    "$(per_frame "1 PNG $size High" "$frames PNG $size High" "$steps")" \
    "$(( $(stat -c %s "$out/$name-$first.bmp") / 1000 ))" \
    "$(( $(stat -c %s "$out/$name-$first.png") / 1000 ))"
done

# Antialiased pictures: N x N samples a pixel, drawn in tiles of the drawing surface.
echo
echo "Antialiased pictures (--antialias N, High), whole runs and per picture in a sequence:"
aa_runs=()
for size in 340x296 1920x1080; do
  frames=21
  [ "$size" = 1920x1080 ] && frames=11
  for n in 1 2 4; do
    aa_runs+=("aa $size N=$n 1 picture" "$render -q --frames 1 --size $size --antialias $n --bmp $out/aa-##.bmp"
              "aa $size N=$n $frames pictures" "$render -q --frames $frames --size $size --antialias $n --bmp $out/aa-##.bmp")
  done
done
measure --no-shell "${aa_runs[@]}"
echo "  per antialiased picture in a sequence (samples drawn, tiles, read-back, average, BMP file):"
for size in 340x296 1920x1080; do
  frames=21
  [ "$size" = 1920x1080 ] && frames=11
  for n in 1 2 4; do
    printf '    %-10s N=%s  %7s ms\n' "$size" "$n" \
      "$(per_frame "aa $size N=$n 1 picture" "aa $size N=$n $frames pictures" $((frames - 1)))"
  done
done

# glTF scene files: a pose at two qualities and an action as one animated file.
echo
echo "glTF scene files (--gltf), whole runs, and the files' sizes:"
measure --no-shell \
  "pose .glb High" "$render -q --gltf $out/pose-high.glb" \
  "pose .glb Medium" "$render -q --quality medium --gltf $out/pose-medium.glb" \
  "61-frame animated .glb (happy poke)" \
  "$render -q --frames 61 --set 12=1 --set 13=1 --gltf $out/poke.glb"
for file in pose-high pose-medium poke; do
  printf '  %-44s %9s kB\n' "$file.glb" "$(( $(stat -c %s "$out/$file.glb") / 1000 ))"
done

# Web pages: the same runs as --html, against --gltf; and each page's size
# against what it may hold: the .glb in base64, three.js and the viewer's code,
# and 20 kB more.
echo
echo "Web pages (--html) against the same runs' --gltf, whole runs, and the pages' sizes:"
measure --no-shell \
  "pose .html High" "$render -q --html $out/pose-high.html" \
  "61-frame animated .html (happy poke)" \
  "$render -q --frames 61 --set 12=1 --set 13=1 --html $out/poke.html"
for run in "pose .glb High:pose .html High" \
           "61-frame animated .glb (happy poke):61-frame animated .html (happy poke)"; do
  awk -v g="${mean_ms[${run%%:*}]}" -v h="${mean_ms[${run#*:}]}" -v n="${run#*:}" \
    'BEGIN { printf "  %-44s %+8.1f%% of its --gltf run\n", n, (h / g - 1) * 100 }'
done
three=/usr/share/javascript/three
viewer=$(cat $three/build/three.min.js $three/examples/js/loaders/GLTFLoader.js \
              $three/examples/js/controls/OrbitControls.js ../export/html/viewer.js \
              ../export/html/viewer.css | wc -c)
for file in pose-high poke; do
  glb=$(stat -c %s "$out/$file.glb") page=$(stat -c %s "$out/$file.html")
  awk -v g="$glb" -v p="$page" -v v="$viewer" -v f="$file.html" 'BEGIN {
    b = int((g + 2) / 3) * 4
    printf "  %-16s %7.1f kB: .glb %.1f kB (base64 %.1f kB), three.js and viewer %.1f kB,\n", \
           f, p / 1000, g / 1000, b / 1000, v / 1000
    printf "  %-16s the rest %.1f kB (at most 20.48)\n", "", (p - b - v) / 1000 }'
done

# An animated .glb keeps only its nodes' keys per frame: the peak resident set
# of whole runs grows by about the file's own growth per frame. The peak of a
# run varies by a few MB (Mesa's threads), so each figure is the least of three runs.
echo
echo "Memory of an animated .glb (the base turning, the elbow bending, the camera going round):"
sweep="--sweep 5=0:360 --sweep 6=20:120 --sweep azimuth=0:357"
declare -A rss_kb glb_bytes
for frames in 61 3000; do
  for run in 1 2 3; do
    /usr/bin/time -f %M -a -o "$out/rss-$frames.txt" $render -q --frames $frames $sweep \
      --gltf "$out/sweep.glb"
  done
  rss_kb[$frames]=$(sort -n "$out/rss-$frames.txt" | head -n 1)
  glb_bytes[$frames]=$(stat -c %s "$out/sweep.glb")
  awk -v k="${rss_kb[$frames]}" -v b="${glb_bytes[$frames]}" -v n="$frames" \
    'BEGIN { printf "  %5d frames: peak resident set %6.1f MB, file %5.2f MB\n", n, k * 1024 / 1e6, b / 1e6 }'
done
# GNU time gives the resident set in units of 1024 bytes.
awk -v k="$(( rss_kb[3000] - rss_kb[61] ))" -v b="$(( glb_bytes[3000] - glb_bytes[61] ))" \
  'BEGIN { printf "  per frame: memory %.2f kB, file %.2f kB\n", k * 1024 / 2939 / 1000, b / 2939 / 1000 }'

# The hop as 120 pictures, its frames split evenly over the processes.
echo
echo "120 pictures of the hop (340 x 296 High) split with --range over processes:"
hop="$render -q --frames 120 --sweep 11=0:100 --bmp $out/hop-###.bmp"
measure \
  "1 process" "printf '%s\n' 0:119 | xargs -P 1 -I{} $hop --range {}" \
  "2 processes" "printf '%s\n' 0:59 60:119 | xargs -P 2 -I{} $hop --range {}" \
  "4 processes" "printf '%s\n' 0:29 30:59 60:89 90:119 | xargs -P 4 -I{} $hop --range {}"

# A keyed turntable: three keys, the camera once round, as pictures and as a video
# in each format (and the videos' sizes).
echo
echo "A keyed turntable, 120 frames (340 x 296 High), and the values file:"
printf '0.2 0 -20 0 0 0 0\n4 10\n6 40\n' > "$out/k0.pos"
printf '0.5 3.1 -14 0 0 1 0\n4 40\n6 100\n' > "$out/k1.pos"
keyed="$render -q --key 0=$out/k0.pos --key 60=$out/k1.pos --key 119=$out/k0.pos --sweep azimuth=0:357"
measure --no-shell \
  "120 BMP pictures" "$keyed --bmp $out/turn-###.bmp" \
  "a 120-frame video" "$keyed --video $out/turn.mp4" \
  "a 120-frame WebM" "$keyed --video $out/turn.webm" \
  "a 120-frame GIF" "$keyed --video $out/turn.gif" \
  "120 pictures and the video" "$keyed --bmp $out/turn-###.bmp --video $out/turn.mp4" \
  "values of 10000 frames" "$keyed --frames 10000 --values $out/values.csv"
for file in turn.mp4 turn.webm turn.gif; do
  printf '  %-44s %9s kB\n' "$file" "$(( $(stat -c %s "$out/$file") / 1000 ))"
done
# How many cores one process keeps busy: llvmpipe draws on several threads.
TIMEFORMAT='%R %U %S'
cores=$( { time $keyed --bmp "$out/turn-###.bmp"; } 2>&1 | tail -n 1 |
  awk '{ printf "%.2f", ($2 + $3) / $1 }')
echo "  cores one process keeps busy (user + system time over wall time): $cores"

if [ "${JOBS:-1}" != 0 ]; then
  # The same frames drawn by the run's workers on 1 core to all of them: each
  # core count against --jobs 1 on the same cores, measured in turn (hyperfine,
  # three runs each), the default --jobs being the cores given.
  echo
  echo "A run's worker processes (--jobs, by default one per core given with taskset):"
  all=$(nproc)
  read -r -a core_counts <<<"${JOBS_CORES:-1 2 3 4 6 9 12 $all}"
  hd="$program -q --frames 240 --size 1280x720 --antialias 2"
  turn="$program -q --frames 240 --sweep azimuth=0:357"
  declare -A work=(
    [png]="$hd --png $out/hd-###.png"
    [mp4]="$hd --video $out/hd.mp4"
    [turntable]="$turn --png $out/turn-###.png"
  )
  printf '  %-10s %6s %10s %10s %7s
' work cores "--jobs 1" workers ratio
  for name in png mp4 turntable; do
    for cores in "${core_counts[@]}"; do
      [ "$cores" -le "$all" ] || continue
      pin="taskset -c 0-$((cores - 1))"
      hyperfine --style none --runs 3 --export-csv "$out/jobs.csv" --shell=none \
        -n one "$pin ${work[$name]} --jobs 1" -n workers "$pin ${work[$name]}" >/dev/null
      one=$(awk -F, '$1 == "one" { print $2 }' "$out/jobs.csv")
      workers=$(awk -F, '$1 == "workers" { print $2 }' "$out/jobs.csv")
      awk -v n="$name" -v c="$cores" -v a="$one" -v b="$workers" \
        'BEGIN { printf "  %-10s %6d %8.2f s %8.2f s %7.2f\n", n, c, a, b, b / a }'
    done
  done
  # Three --part processes started at once on 3 cores, against one run's 3 workers.
  if [ "$all" -ge 3 ]; then
    hyperfine --style none --runs 3 --export-csv "$out/parts.csv" \
      -n workers "taskset -c 0-2 ${work[png]}" \
      -n parts "for i in 0 1 2; do taskset -c 0-2 ${work[png]} --jobs 1 --part \$i/3 & done; wait" \
      >/dev/null
    awk -F, 'NR > 1 { t[$1] = $2 } END { printf "  720p PNG on 3 cores: 3 workers %.2f s, three --part processes %.2f s (%.2f x)\n", t["workers"], t["parts"], t["workers"] / t["parts"] }' "$out/parts.csv"
  fi
  # The memory of all the processes at their peak against one process's.
  echo "  memory (PSS, pages the processes share counted once; the largest process, the most at once):"
  for name in turntable png mp4; do
    for jobs in 1 6; do
      [ "$jobs" -le "$all" ] || continue
      printf '    %-10s --jobs %-2s ' "$name" "$jobs"
      taskset -c 0-$((jobs - 1)) "$peak_memory" ${work[$name]} --jobs "$jobs" 2>&1 >/dev/null | tail -n 1
    done
  done
fi
rm -rf "$out"

if [ "${VIDEO_COST:-1}" != 0 ]; then
  echo
  echo "The video for libx264's presets, as BMP files against a video:"
  ../tools/video-cost.sh
fi
