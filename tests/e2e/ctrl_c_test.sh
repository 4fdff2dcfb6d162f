#!/usr/bin/env bash
# Ctrl+C on the modeler on a virtual display of its own, as run.sh runs it:
# three started at once in the background of one script (where the shell makes
# them ignore SIGINT) and one as a terminal's foreground job. Each must end with
# status 0 or 130 and no X error, and the Xvfb it started must end with it (its
# process: once it ends, another test's server may take its display number).
#   ctrl_c_test.sh MODELER SOURCE_DIR
set -euo pipefail
modeler=$(realpath "$1") source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# One run as the end of run.sh does it, in folder $1; its status goes to $1/status,
# its shell's process id (the parent of its Xvfb) to $1/shell.pid.
one_run='cd "$1" && echo $$ >shell.pid && . "$2/tools/xvfb.sh" && { run_on_display "$3" >out 2>err; echo $? >status; }'
runs=(b1 b2 b3 fg)
for r in "${runs[@]}"; do mkdir "$work/$r"; done

set -m  # each job a process group of its own, as a terminal's jobs are
env -u DISPLAY bash -c 'for r in b1 b2 b3; do bash -c "$1" _ "$2/$r" "$3" "$4" & done; wait' \
  _ "$one_run" "$work" "$source" "$modeler" &
background=$!
env -u DISPLAY bash -c "$one_run" _ "$work/fg" "$source" "$modeler" &
foreground=$!
set +m

# A process's start time (field 22 of /proc/PID/stat), empty once it has ended
# (a zombie has ended too): a later process with the same id has another.
start_time_of() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }  # the fields after the program name, which may hold spaces
  read -r -a fields <<<"$stat"
  [ "${fields[0]}" = Z ] || echo "${fields[19]}"
}

# Wait until every model window is on its display; note the process of its Xvfb.
displays=()
shells=()
servers=()
for r in "${runs[@]}"; do
  display=
  for _ in $(seq 1 400); do
    display=$(sed -n 's/^No display found: running on the virtual X display \(:[0-9]*\) (Xvfb)\.$/\1/p' \
      "$work/$r/out" 2>/dev/null || true)
    if [ -n "$display" ] &&
      DISPLAY=$display xdotool search --onlyvisible --name '^Model$' >/dev/null 2>&1; then
      break
    fi
    display=
    sleep 0.1
  done
  [ -n "$display" ] || fail "$r: the model window never showed"
  displays+=("$display")
  shell=$(cat "$work/$r/shell.pid" 2>/dev/null || true)
  shells+=("${shell:-0}:$(start_time_of "${shell:-0}")")
  server=
  [ -z "$shell" ] || server=$(pgrep -P "$shell" -x Xvfb || true)
  [ -n "$server" ] || fail "$r: no Xvfb of its own runs for the display $display"
  servers+=("$server:$(start_time_of "${server:-0}")")
done
sleep 0.5

# Ctrl+C: SIGINT to every process of the terminal's job.
kill -INT -- "-$background" "-$foreground"
fg_status=0
wait "$foreground" || fg_status=$?
wait "$background" || true
# The background runs' shells ignore SIGINT and outlive the job's first shell:
# wait until each has ended (its EXIT trap stops its Xvfb).
for shell in "${shells[@]}"; do
  for _ in $(seq 1 600); do
    [ "$(start_time_of "${shell%%:*}")" = "${shell#*:}" ] || break
    sleep 0.1
  done
done

for i in "${!runs[@]}"; do
  r=${runs[$i]}
  # A run's shell that the same Ctrl+C ended writes no status: it ended on SIGINT, as 130.
  status=$(cat "$work/$r/status" 2>/dev/null || echo 130)
  [ "$r" = fg ] && status=$fg_status
  case "$status" in 0 | 130) ;; *) fail "$r: exit status $status after Ctrl+C" ;; esac
  if grep -q 'X I/O error\|XIO' "$work/$r/err"; then
    fail "$r: the program lost its display: $(head -n2 "$work/$r/err")"
  fi
  server=${servers[$i]:-:}
  if [ "${server%%:*}" != "" ] && [ "$(start_time_of "${server%%:*}")" = "${server#*:}" ]; then
    fail "$r: the Xvfb of the display ${displays[$i]} (process ${server%%:*}) is still running after the program"
  fi
done
if [ "$failures" -eq 0 ]; then
  echo "four runs ended cleanly on Ctrl+C"
  exit 0
fi
for r in "${runs[@]}"; do
  echo "--- $r: standard output, then standard error" >&2
  cat "$work/$r/out" "$work/$r/err" >&2 || true
done
exit 1
