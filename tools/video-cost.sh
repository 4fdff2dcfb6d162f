#!/usr/bin/env bash
# The video's cost beyond drawing, its file size and its quality, for libx264's
# presets: a keyed turntable of FRAMES frames at each size, written as BMP files
# and as a video by modeler-render, on 3 cores (taskset -c 0-2) and on the whole
# machine. Prints a Markdown table: the median (and fastest) wall time of RUNS
# runs, the video run's time over the BMP run's, the milliseconds a frame the
# video adds to the BMP run, the file's size and its RGB PSNR against the BMP
# frames (ffmpeg's psnr filter on rgb24). VP9 rows come from the ffmpeg program
# encoding the same BMP frames (libvpx-vp9, realtime, row-mt): encoding alone,
# not overlapped with drawing.
# Usage: tools/video-cost.sh [SETTING ...], a SETTING being PRESET:CRF (default:
# ultrafast to medium at CRF 23). Environment: RUNS (3), FRAMES (120), SIZES
# ("340x296 1280x720 1920x1080"), CORES ("0-2 all": the cores to pin to, all
# for none), VP9_SPEEDS ("5 6 7 8", empty for none), VP9_CRF (32).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-3}
frames=${FRAMES:-120}
sizes=${SIZES:-340x296 1280x720 1920x1080}
cores_list=${CORES:-0-2 all}
vp9_speeds=${VP9_SPEEDS-5 6 7 8}
vp9_crf=${VP9_CRF:-32}
settings=("$@")
[ ${#settings[@]} -gt 0 ] ||
  settings=(ultrafast:23 superfast:23 veryfast:23 faster:23 fast:23 medium:23)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
cmake --build build/release --target modeler-render -j6 >/dev/null
render=$PWD/build/release/bin/modeler-render
# Frames on a RAM disk where there is one, so that the disk's speed stays out.
out=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/video-cost.XXXXXX")
trap 'rm -rf "$out"' EXIT

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) threads; $runs runs each"
printf '0.2 0 -20 0 0 0 0\n4 10\n6 40\n' > "$out/k0.pos"
printf '0.5 3.1 -14 0 0 1 0\n4 40\n6 100\n' > "$out/k1.pos"
last=$((frames - 1))
turntable="$render -q --frames $frames --key 0=$out/k0.pos --key $((frames / 2))=$out/k1.pos"
turntable+=" --key $last=$out/k0.pos --sweep azimuth=0:357"
cd data
unset DISPLAY WAYLAND_DISPLAY

# hyperfine over name/command pairs; sets median_s[name] and min_s[name].
declare -A median_s min_s
measure() {
  local csv=$out/times.csv args=() name _mean _sd median _user _system min _max
  while [ $# -gt 0 ]; do
    args+=(-n "$1" "$2")
    shift 2
  done
  hyperfine --style none --shell=none --runs "$runs" --export-csv "$csv" "${args[@]}" >/dev/null
  while IFS=, read -r name _mean _sd median _user _system min _max; do
    median_s[$name]=$median
    min_s[$name]=$min
  done < <(tail -n +2 "$csv")
}

# RGB PSNR (all frames, all three channels) of a video against the BMP frames.
psnr() {
  ffmpeg -hide_banner -nostats -i "$1" -framerate 40 -i "$2/f-%04d.bmp" \
    -lavfi '[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr' -f null - 2>&1 |
    sed -n 's/.*PSNR .* average:\([0-9.inf]*\).*/\1/p'
}

row() {  # label, time name, baseline name, file, bmp folder
  local t=${median_s[$2]} m=${min_s[$2]} b=${median_s[$3]}
  awk -v t="$t" -v m="$m" -v b="$b" -v n="$frames" -v l="$1" -v kb="$(($(stat -c %s "$4") / 1000))" \
    -v p="$(psnr "$4" "$5")" 'BEGIN {
      printf "| %s | %.2f s (%.2f) | %.2f× | %.1f ms | %d kB | %.2f dB |\n",
        l, t, m, t / b, (t - b) * 1000 / n, kb, p }'
}

for size in $sizes; do
  bmp=$out/bmp-$size
  mkdir -p "$bmp"
  $turntable --size "$size" --bmp "$bmp/f-####.bmp"  # the reference frames, and a warm-up
  for cores in $cores_list; do
    pin=()
    [ "$cores" = all ] || pin=(taskset -c "$cores")
    label=$([ "$cores" = all ] && echo "$(nproc) threads" || echo "cores $cores")
    pairs=(bmp "${pin[*]} $turntable --size $size --bmp $out/run-$size-####.bmp")
    for setting in "${settings[@]}"; do
      pairs+=("$setting" "${pin[*]} $turntable --size $size --preset ${setting%:*} --crf ${setting#*:} --video $out/$size-$cores-$setting.mp4")
    done
    measure "${pairs[@]}"
    echo
    echo "$size, $label, $frames frames: the BMP run $(printf '%.2f' "${median_s[bmp]}") s (fastest $(printf '%.2f' "${min_s[bmp]}") s)"
    echo
    echo "| libx264 preset:CRF | video run, median (fastest) | over BMP run | a frame beyond BMP | file | RGB PSNR |"
    echo "|---|---|---|---|---|---|"
    for setting in "${settings[@]}"; do
      row "$setting" "$setting" bmp "$out/$size-$cores-$setting.mp4" "$bmp"
    done
    rm -f "$out"/run-"$size"-*.bmp
  done

  # The ffmpeg program on the same BMP files: VP9's speeds, libx264 beside them.
  [ -n "$vp9_speeds" ] || continue
  echo
  echo "$size, the ffmpeg program encoding the $frames BMP frames alone (3 cores):"
  echo
  echo "| encoder | encode, median (fastest) | a frame | file | RGB PSNR |"
  echo "|---|---|---|---|---|"
  encode="taskset -c 0-2 ffmpeg -v error -y -framerate 40 -i $bmp/f-%04d.bmp -pix_fmt yuv420p"
  pairs=()
  for speed in $vp9_speeds; do
    pairs+=("vp9-$speed" "$encode -c:v libvpx-vp9 -deadline realtime -cpu-used $speed -row-mt 1 -crf $vp9_crf -b:v 0 $out/$size-vp9-$speed.webm")
  done
  for preset in veryfast medium; do
    pairs+=("x264-$preset" "$encode -c:v libx264 -preset $preset -crf 23 $out/$size-x264-$preset.mp4")
  done
  measure "${pairs[@]}"
  for name in "${!median_s[@]}"; do
    file=$(ls "$out/$size-$name".* 2>/dev/null) || continue
    label=$([[ $name == vp9-* ]] && echo "libvpx-vp9 realtime cpu-used ${name#vp9-} crf $vp9_crf" ||
      echo "libx264 ${name#x264-} crf 23")
    awk -v t="${median_s[$name]}" -v m="${min_s[$name]}" -v n="$frames" -v l="$label" \
      -v kb="$(($(stat -c %s "$file") / 1000))" -v p="$(psnr "$file" "$bmp")" 'BEGIN {
        printf "| %s | %.2f s (%.2f) | %.1f ms | %d kB | %.2f dB |\n", l, t, m, t * 1000 / n, kb, p }'
  done | sort
  unset median_s min_s
  declare -A median_s min_s
  rm -rf "$bmp"
done
