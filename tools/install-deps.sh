#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need, only when some
# are missing; through sudo when not root. Quiet when everything is present.
#   tools/install-deps.sh run       - what building and running the programs needs
#   tools/install-deps.sh package   - that plus what making the Debian package needs
#   tools/install-deps.sh test      - that plus the test tools
#   tools/install-deps.sh bench     - that plus the benchmark's timer and memory meter
#   tools/install-deps.sh gallery   - that plus the picture tools of the gallery
set -euo pipefail

run_packages=(cmake g++ make libfltk1.3-dev fluid libgl-dev libglu1-mesa-dev libegl-dev
              libegl1-mesa-dev xvfb x11-utils libtinygltf-dev libpng-dev pkg-config
              libavcodec-dev libavformat-dev libswscale-dev libavutil-dev)
package_packages=(dpkg-dev file)
test_packages=(googletest libgtest-dev libx11-dev xdotool imagemagick clang libclang-rt-14-dev
               desktop-file-utils povray nodejs npm blender python3-numpy ffmpeg)
bench_packages=(hyperfine time)
gallery_packages=(imagemagick fonts-dejavu-core povray blender python3-numpy)

packages=("${run_packages[@]}")
case "${1:-run}" in
  package) packages+=("${package_packages[@]}") ;;
  test) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
  bench) packages+=("${bench_packages[@]}") ;;
  gallery) packages+=("${gallery_packages[@]}") ;;
esac

# Node.js from another source brings its own npm: the command counts as the package.
declare -A provided_by_command=([nodejs]=node [npm]=npm)

missing=()
for p in "${packages[@]}"; do
  if [ -n "${provided_by_command[$p]:-}" ] && command -v "${provided_by_command[$p]}" >/dev/null; then
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
