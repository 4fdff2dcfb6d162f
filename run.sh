#!/usr/bin/env bash
# Builds the modeler and runs it in the folder this script is called from, so
# that its file dialogs open there and saved files land there; its textures come
# from the build tree's data folder unless that folder has its own.
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")"
tools/install-deps.sh run
# One build at a time: several run.sh started at once share build/release.
mkdir -p build
(
  flock 9
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
  cmake --build build/release --target modeler -j"$(nproc)"
) 9>build/release.lock
program=$PWD/build/release/bin/modeler

if [ -z "${DISPLAY:-}" ]; then
  . tools/xvfb.sh
  start_private_xvfb
  echo "No display found: running on the virtual X display $DISPLAY (Xvfb)."
  echo "Press Ctrl+C to end the program; the virtual display ends with it."
fi
cd "$caller_dir"
exec_status=0
# Ctrl+C ends the program even where the shell that started run.sh in the
# background made it ignore SIGINT (several started at once with &).
env --default-signal=INT "$program" || exec_status=$?
exit "$exec_status"
