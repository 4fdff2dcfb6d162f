#!/usr/bin/env bash
# Shows that two builds of modeler-render write the same bytes, for example
# before and after a restructure that must not change any output:
#
#   tools/compare-builds.sh OLD_BIN_DIR NEW_BIN_DIR
#
# Each BIN_DIR holds a built modeler-render (build/base/bin, build/test/bin);
# each program finds its textures in BIN_DIR/../share/vandrel-modeler, and
# those two folders are compared first. Every command line of the table below
# then runs once with each program, with no display, in a fresh scratch folder
# holding the same key and position files: first the old program's run, whose
# folder is then moved aside, then the new one's at the same path, so that any
# path a program prints or writes is the same for both. Every file left in the
# two folders is compared with cmp, and so are the set of names, standard
# output, the exit status and standard error (in which each program's install
# prefix, BIN_DIR/.., reads <prefix>).
#
# Prints one line per command line: "same" with its exit status and the number
# of files it wrote (standard output counts as one when not empty), or
# "DIFFERS" with what differs and the command line; then a summary. Exits 0
# when all is identical, 1 on any difference, 2 on a wrong command line. The
# scratch folders are kept when something differs (the path is printed) or
# when COMPARE_KEEP=1. COMPARE_ONLY=REGEX runs only the rows whose name matches
# (grep -E), for example to run one differing row again.
#
# Table rows: NAME | FLAGS | ARGUMENTS, one command line a row. ARGUMENTS are
# split at spaces (no quoting, no globbing: # and - reach the program as they
# are). FLAGS is - or a comma-separated list of:
#   pipe       standard output goes through a pipe (else into a regular file)
#   bad-wood   an empty wood.bmp in the scratch folder (an unusable texture)
#   no-stderr  standard error is not compared (for a row whose text varies)
set -uo pipefail

readonly TABLE='
# every output of one pose
pose-bmp         | -         | --bmp pose.bmp
pose-png         | -         | --png pose.png
pose-png-bmp     | -         | --size 96x72 --png both.png --bmp both.bmp
pose-ray         | -         | --ray pose.ray
pose-pov         | -         | --pov scene.pov
pose-gltf        | -         | --gltf pose.glb
pose-html        | -         | --html pose.html
pose-values      | -         | --values pose.csv
pose-video       | -         | --size 64x48 --video pose.mp4
pose-webm        | -         | --size 64x48 --video pose.webm
pose-gif         | -         | --size 64x48 --video pose.gif
pose-all         | -         | pose.pos --size 120x90 --bmp all.bmp --ray all.ray --pov all.pov --gltf all.glb --values all.csv
# standard output
stdout-bmp       | -         | --size 80x60 --bmp -
pipe-png         | pipe      | --size 80x60 --png -
stdout-ray       | -         | --ray -
stdout-pov       | -         | --pov -
stdout-gltf      | -         | --gltf -
stdout-values    | -         | --values -
stdout-video     | -         | --frames 4 --size 64x48 --video -
pipe-video       | pipe      | --frames 4 --size 64x48 --video -
pipe-webm        | pipe      | --frames 4 --size 64x48 --video - --video-format webm
pipe-gif         | pipe      | --frames 4 --size 64x48 --video - --video-format gif
pipe-values      | pipe      | --frames 4 --values -
pipe-gltf        | pipe      | --frames 3 --gltf -
pipe-html        | pipe      | --frames 3 --sweep look-x=0:1 --html -
# sequences and numbered names
seq-files        | -         | --frames 4 --size 96x72 --bmp f-##.bmp --ray f-##.ray --values seq.csv
seq-pov          | -         | --frames 3 --pov p-#.pov
seq-png          | -         | --frames 4 --size 96x72 --sweep 0=0:90 --png f-##.png --video seq.mp4
gltf-animated    | -         | --frames 4 --gltf anim.glb
gltf-per-frame   | -         | --frames 3 --gltf g-#.glb
html-animated    | -         | --frames 4 --sweep look-y=0:1 --fps 12 --html anim.html
html-per-frame   | -         | --frames 3 --antialias 2 --html h-#.html
video-file       | -         | --frames 6 --size 64x48 --video seq.mp4
video-fps-odd    | -         | --frames 5 --size 63x47 --fps 24 --video odd.mp4
webm-fps-odd     | -         | --frames 5 --size 63x47 --fps 24 --video odd.webm
gif-fps-odd      | -         | --frames 5 --size 63x47 --fps 24 --video odd.gif
range            | -         | --frames 10 --range 3:5 --size 64x48 --bmp r-##.bmp --values range.csv --gltf range.glb
range-video      | -         | --frames 10 --range 3:5 --video range.mp4
part             | -         | --frames 10 --part 1/3 --size 64x48 --ray pt-##.ray --bmp pt-##.bmp
part-empty       | -         | --frames 2 --part 2/3 --ray e-#.ray
# keys, sweeps, sets
keys-smooth      | -         | --key 0=key0.pos --key 4=key1.pos --key 8=key2.pos --interpolate smooth --size 64x48 --values ks.csv --bmp ks-#.bmp
keys-linear      | -         | --key 0=key0.pos --key 4=key1.pos --key 8=key2.pos --interpolate linear --frames 11 --values kl.csv --ray kl-##.ray
keys-sweep-set   | -         | --key 2=key1.pos --key 6=key2.pos --frames 8 --sweep 14=0:1 --set dolly=-18 --values kss.csv --gltf kss.glb
sweep-azimuth    | -         | --frames 5 --sweep azimuth=0:357 --size 64x48 --bmp az-#.bmp --values az.csv
sweep-control    | -         | --frames 5 --sweep 11=0:100 --size 64x48 --bmp hop-#.bmp --ray hop-#.ray
sweep-several    | -         | --frames 4 --sweep elevation=5:40 --sweep look-y=0:2 --sweep 5=-90:90 --values sw.csv --pov sw-#.pov
set-controls     | -         | --set 3=2.5 --set 5=45 --set 6=-30 --set 14=0.2 --set 16=0.9 --size 96x72 --bmp sc.bmp --ray sc.ray
set-camera       | -         | pose.pos --set azimuth=30 --set elevation=20 --set dolly=-15 --set twist=5 --set look-x=1 --set look-y=1 --set look-z=-1 --size 96x72 --bmp cam.bmp --values cam.csv
# draw modes and qualities, a size other than the default
mode-normal      | -         | --mode normal --size 96x72 --bmp normal.bmp
mode-flat        | -         | --mode flat --size 96x72 --bmp flat.bmp --gltf flat.glb
mode-wireframe   | -         | --mode wireframe --size 96x72 --bmp wire.bmp --pov wire.pov
quality-high     | -         | --quality high --size 96x72 --bmp high.bmp --gltf high.glb
quality-medium   | -         | --quality medium --size 96x72 --bmp medium.bmp --ray medium.ray
quality-low      | -         | --quality low --size 96x72 --bmp low.bmp --gltf low.glb
quality-poor     | -         | --quality poor --size 96x72 --bmp poor.bmp --pov poor.pov
size-large       | -         | --size 500x375 --bmp large.bmp
# antialiasing: one tile, tiles beyond the drawing surface, a sequence with its video
antialias-pose   | -         | --antialias 3 --size 96x72 --bmp aa.bmp
antialias-tiles  | -         | --antialias 8 --size 700x40 --bmp aa-tiles.bmp
antialias-seq    | -         | --antialias 2 --set 12=1 --set 13=1 --frames 4 --size 64x48 --bmp aa-#.bmp --video aa.mp4 --ray aa-#.ray
# moods and actions
happy-poke       | -         | --set 12=1 --set 13=1 --frames 6 --size 64x48 --bmp hp-#.bmp --values hp.csv
angry-yell       | -         | --set 12=2 --set 13=2 --frames 6 --ray ay-#.ray --gltf ay.glb
depressed-confuse| -         | --set 12=3 --set 13=3 --size 96x72 --bmp dc.bmp --ray dc.ray
# --strict, textures, failures
strict           | -         | --strict --size 64x48 --bmp strict.bmp
strict-bad-wood  | bad-wood  | --strict --size 64x48 --bmp strict.bmp
bad-wood         | bad-wood  | --size 64x48 --bmp wood-less.bmp --pov wood-less.pov
quiet            | -         | -q --frames 3 --ray q-#.ray
bad-size         | -         | --size 0x10 --bmp bad.bmp
bad-control      | -         | --set 17=1 --bmp bad.bmp
same-file-twice  | -         | --bmp twice.out --ray twice.out
set-and-sweep    | -         | --frames 3 --set 11=5 --sweep 11=0:1 --ray x-#.ray
missing-pos      | -         | missing.pos --ray missing.ray
'

usage() {
  echo "usage: $0 OLD_BIN_DIR NEW_BIN_DIR" >&2
  echo "  (each a folder holding a built modeler-render)" >&2
  exit 2
}

# The absolute, symlink-free folder of a built program, or a message and exit 2.
bin_dir() {
  local dir
  dir=$(cd "$1" 2>/dev/null && pwd -P) || { echo "$0: no folder $1" >&2; exit 2; }
  [ -x "$dir/modeler-render" ] || { echo "$0: no modeler-render in $1" >&2; exit 2; }
  echo "$dir"
}

# The key and position files every command line finds in its scratch folder.
write_inputs() {
  local dir=$1
  printf '%s\n' '0.2 3.141593 -20 0 0 0 0' '3 1.2' '5 0' '11 0' > "$dir/key0.pos"
  printf '%s\n' '0.5 4.0 -16 0 0.5 1 0' '3 2' '5 60' '6 -30' '11 50' '12 1' '14 0.3' > "$dir/key1.pos"
  printf '%s\n' '0.1 2.0 -24 0.1 -0.5 0 0.5' '3 2.6' '5 -40' '8 20' '11 100' '12 2' '13 1' > "$dir/key2.pos"
  printf '%s\n' '0.35 2.6 -22 0 0 0.5 0' '0 1' '2 -1' '4 10' '7 30' '9 0.4' '10 5' '15 0.5' > "$dir/pose.pos"
}

has_flag() { [[ ",$1," == *",$2,"* ]]; }

# Runs one command line with one program in WORK/run, then moves that folder
# to WORK/SIDE/INDEX: files/ (the scratch folder), stdout, stderr, status.
run_row() {
  local side=$1 bin=$2 index=$3 flags=$4
  shift 4
  local run=$work/run status
  rm -rf "$run"
  mkdir -p "$run/files"
  write_inputs "$run/files"
  if has_flag "$flags" bad-wood; then : > "$run/files/wood.bmp"; fi
  find "$run/files" -type f | wc -l > "$run/inputs"
  (
    cd "$run/files" || exit 99
    if has_flag "$flags" pipe; then
      timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY "$bin/modeler-render" "$@" 2>"$run/stderr" </dev/null |
        cat >"$run/stdout"
      exit "${PIPESTATUS[0]}"
    else
      exec timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY "$bin/modeler-render" "$@" \
        >"$run/stdout" 2>"$run/stderr" </dev/null
    fi
  )
  status=$?
  echo "$status" > "$run/status"
  mkdir -p "$work/$side"
  mv "$run" "$work/$side/$index"
}

# Every entry under a folder, one per line: its type letter and relative name.
list_entries() { (cd "$1" && find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort); }

# Standard error with the program's install prefix (BIN_DIR/..) named alike.
normalised_stderr() {
  local text prefix
  text=$(cat "$1")
  prefix=$(dirname "$2")
  printf '%s' "${text//"$prefix"/<prefix>}"
}

# The number of files one command line wrote with the old program: those it
# added to its scratch folder, and its standard output when not empty.
file_count() {
  local dir=$work/old/$1 count
  count=$(($(find "$dir/files" -type f | wc -l) - $(cat "$dir/inputs")))
  [ -s "$dir/stdout" ] && count=$((count + 1))
  echo "$count"
}

# Compares the two runs of one command line; prints what differs, nothing when
# all is the same.
compare_row() {
  local a=$work/old/$1 b=$work/new/$1 flags=$2
  local -a diffs=()
  local type name
  if ! cmp -s <(list_entries "$a/files") <(list_entries "$b/files"); then
    local only
    only=$(comm -23 <(list_entries "$a/files") <(list_entries "$b/files") | cut -c3- | tr '\n' ' ')
    [ -n "$only" ] && diffs+=("only in old: ${only% }")
    only=$(comm -13 <(list_entries "$a/files") <(list_entries "$b/files") | cut -c3- | tr '\n' ' ')
    [ -n "$only" ] && diffs+=("only in new: ${only% }")
    [ ${#diffs[@]} -eq 0 ] && diffs+=("file types")
  fi
  while read -r type name; do
    [ "$type" = f ] || continue
    [ -f "$b/files/$name" ] || continue
    cmp -s "$a/files/$name" "$b/files/$name" || diffs+=("$name")
  done < <(list_entries "$a/files")
  cmp -s "$a/stdout" "$b/stdout" || diffs+=("standard output")
  if ! cmp -s "$a/status" "$b/status"; then
    diffs+=("exit status $(cat "$a/status") vs $(cat "$b/status")")
  fi
  if ! has_flag "$flags" no-stderr &&
     [ "$(normalised_stderr "$a/stderr" "$old_bin")" != "$(normalised_stderr "$b/stderr" "$new_bin")" ]; then
    diffs+=("standard error")
  fi
  [ ${#diffs[@]} -eq 0 ] && return
  local joined
  joined=$(printf '%s, ' "${diffs[@]}")
  echo "${joined%, }"
}

# Compares the two programs' texture folders; prints one line, returns 1 if they differ.
compare_textures() {
  local a=$old_bin/../share/vandrel-modeler b=$new_bin/../share/vandrel-modeler
  if [ ! -d "$a" ] && [ ! -d "$b" ]; then
    echo "textures: no data folder beside either program"
    return 0
  fi
  if [ ! -d "$a" ] || [ ! -d "$b" ]; then
    echo "textures: DIFFERS: only one program has a data folder ($a, $b)"
    return 1
  fi
  if diff -r -q "$a" "$b" >/dev/null 2>&1; then
    echo "textures: same ($(find -L "$a" -type f | wc -l) files)"
    return 0
  fi
  echo "textures: DIFFERS: $(diff -r -q "$a" "$b" 2>&1 | tr '\n' ' ')"
  return 1
}

main() {
  [ $# -eq 2 ] || usage
  old_bin=$(bin_dir "$1") || exit 2
  new_bin=$(bin_dir "$2") || exit 2
  work=$(mktemp -d "${TMPDIR:-/tmp}/compare-builds.XXXXXX") || exit 2
  trap 'rm -rf "$work"; exit 130' INT TERM
  set -f
  local failed=0 rows=0 files=0 index name flags args
  local -a differing=()
  compare_textures || failed=1
  while IFS='|' read -r name flags args; do
    name=$(echo "$name" | xargs)
    [ -z "$name" ] || [[ "$name" == \#* ]] && continue
    if [ -n "${COMPARE_ONLY:-}" ] && ! grep -qE -- "$COMPARE_ONLY" <<< "$name"; then continue; fi
    flags=$(echo "$flags" | xargs)
    rows=$((rows + 1))
    index=$(printf '%02d' "$rows")
    # shellcheck disable=SC2086  # the row's arguments are split at spaces on purpose
    run_row old "$old_bin" "$index" "$flags" $args
    # shellcheck disable=SC2086
    run_row new "$new_bin" "$index" "$flags" $args
    local what
    what=$(compare_row "$index" "$flags")
    files=$((files + $(file_count "$index")))
    if [ -z "$what" ]; then
      local count
      count=$(file_count "$index")
      printf 'same     %s %-18s (exit %s, %s file%s)\n' "$index" "$name" \
        "$(cat "$work/old/$index/status")" "$count" "$([ "$count" -eq 1 ] || echo s)"
    else
      printf 'DIFFERS  %s %-18s %s\n' "$index" "$name" "$what"
      printf '         modeler-render %s\n' "$(echo "$args" | xargs)"
      differing+=("$name")
      failed=1
    fi
  done <<< "$TABLE"
  set +f
  if [ "$rows" -eq 0 ]; then
    echo "$0: no row of the table is named like COMPARE_ONLY=${COMPARE_ONLY:-}" >&2
    rm -rf "$work"
    return 2
  fi
  if [ "$failed" -eq 0 ]; then
    echo "$rows command lines, $files files, all identical"
  else
    echo "$rows command lines, $files files: ${#differing[@]} $([ ${#differing[@]} -eq 1 ] && echo "command line differs" || echo "command lines differ")${differing:+ (${differing[*]})}"
  fi
  if [ "$failed" -ne 0 ] || [ "${COMPARE_KEEP:-0}" = 1 ]; then
    echo "scratch folders kept in $work (old/NN and new/NN per command line)"
  else
    rm -rf "$work"
  fi
  return "$failed"
}

main "$@"
