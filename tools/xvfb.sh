# Sourced by the run, test and benchmark commands: starts a private Xvfb on a
# free display, exports DISPLAY, and stops the server when the calling script
# exits; runs a program on a display, a private one when there is none.
#   start_private_xvfb [SCREEN]   (SCREEN as WIDTHxHEIGHTxDEPTH, default 1280x1024x24)
# The server runs in a session of its own, so that Ctrl+C in the terminal reaches
# the programs on it and not the server: they end first, then the server.
start_private_xvfb() {
  local fd_file screen=${1:-1280x1024x24}
  fd_file=$(mktemp)
  setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true' EXIT
  local n
  for n in $(seq 1 100); do
    if [ -s "$fd_file" ]; then break; fi
    sleep 0.05
  done
  DISPLAY=":$(head -n1 "$fd_file")"
  rm -f "$fd_file"
  export DISPLAY
  for n in $(seq 1 100); do
    if xdpyinfo >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  echo "Could not start Xvfb" >&2
  return 1
}

# Runs a program on the display, or on a private Xvfb when there is none, and
# returns its exit status. Ctrl+C ends the program even where the shell that
# started this one in the background made it ignore SIGINT; the server ends after it.
#   run_on_display PROGRAM [ARGUMENTS...]
run_on_display() {
  if [ -z "${DISPLAY:-}" ]; then
    start_private_xvfb || return 1
    echo "No display found: running on the virtual X display $DISPLAY (Xvfb)."
    echo "Press Ctrl+C to end the program; the virtual display ends with it."
  fi
  env --default-signal=INT "$@"
}
