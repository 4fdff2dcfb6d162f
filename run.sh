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
  # What is built shows; the "Built target" lines of what is up to date do not.
  cmake --build build/release --target modeler -j"$(nproc)" | sed '/^\[ *[0-9]*%\] Built target /d'
) 9>build/release.lock
program=$PWD/build/release/bin/modeler

. tools/xvfb.sh
cd "$caller_dir"
exec_status=0
run_on_display "$program" || exec_status=$?
exit "$exec_status"
