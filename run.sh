#!/usr/bin/env bash
# Builds the modeler and runs it in data/, where it finds its texture images.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMODELER_TESTS=OFF >/dev/null
cmake --build build/release --target modeler -j"$(nproc)"

if [ -z "${DISPLAY:-}" ]; then
  . tools/xvfb.sh
  start_private_xvfb
  echo "No display found: running on the virtual X display $DISPLAY (Xvfb)."
fi
cd data
exec_status=0
../build/release/modeler || exec_status=$?
exit "$exec_status"
