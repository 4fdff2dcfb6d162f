# Sourced by the run, test and benchmark commands: starts a private Xvfb on a
# free display, exports DISPLAY, and stops the server when the calling script exits.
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
