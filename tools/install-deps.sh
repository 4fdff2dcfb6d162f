#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need, only when some
# are missing; through sudo when not root. Quiet when everything is present;
# otherwise it says how many packages apt will install and how much it will
# download, then shows apt's progress. What it says goes to standard error, so
# that scripts whose output is a value can call it.
#   tools/install-deps.sh run       - what building and running the programs needs
#   tools/install-deps.sh package   - that plus what making the Debian package needs
#   tools/install-deps.sh test      - that plus the test tools
#   tools/install-deps.sh farm      - that plus the render-farm test's ssh, GNU parallel and Slurm
#   tools/install-deps.sh bench     - that plus the benchmark's timer and memory meter
#   tools/install-deps.sh gallery   - that plus the picture tools of the gallery
# MODELER_MORE_PACKAGES="PKG ..." adds packages to require, for instance one that
# is not installed, to try the install on a machine that has everything.
set -euo pipefail

run_packages=(cmake g++ make libfltk1.3-dev fluid libgl-dev libglu1-mesa-dev libegl-dev
              libegl1-mesa-dev xvfb x11-utils libtinygltf-dev libpng-dev pkg-config
              libavcodec-dev libavformat-dev libswscale-dev libavutil-dev libavfilter-dev
              zlib1g-dev libjs-three)
package_packages=(dpkg-dev file help2man)
test_packages=(googletest libgtest-dev libx11-dev xdotool imagemagick clang libclang-rt-14-dev
               desktop-file-utils povray nodejs npm blender python3-numpy ffmpeg chromium firefox-esr
               lintian appstream bash-completion man-db bsdextrautils python3 sudo bubblewrap)
farm_packages=(openssh-server openssh-client rsync parallel slurm-wlm munge iproute2)
bench_packages=(hyperfine time python3 util-linux)
gallery_packages=(imagemagick fonts-dejavu-core povray blender python3-numpy)

packages=("${run_packages[@]}")
case "${1:-run}" in
  run) ;;
  package) packages+=("${package_packages[@]}") ;;
  test) packages+=("${package_packages[@]}" "${test_packages[@]}" "${farm_packages[@]}") ;;
  farm) packages+=("${farm_packages[@]}") ;;
  bench) packages+=("${bench_packages[@]}") ;;
  gallery) packages+=("${gallery_packages[@]}") ;;
  *) echo "tools/install-deps.sh: unknown group '$1' (run, package, test, bench or gallery)" >&2
     exit 2 ;;
esac
read -r -a more_packages <<<"${MODELER_MORE_PACKAGES:-}"
packages+=("${more_packages[@]}")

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

# What this script runs, for a person to run as root: without the recommended
# packages, which would add about a third more.
by_hand="apt-get update && apt-get install --no-install-recommends ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "tools/install-deps.sh: missing packages: ${missing[*]}" >&2
    echo "There is no sudo to install them with. Run as root:" >&2
    echo "  $by_hand" >&2
    echo "then run this again." >&2
    exit 1
  fi
  # The password is asked here, so that a refusal is not taken for apt's failure.
  if ! sudo -v; then
    echo "tools/install-deps.sh: sudo failed (its message is above), so nothing was installed." >&2
    echo "Missing packages: ${missing[*]}. Install them as root:  $by_hand" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "Installing missing packages: ${missing[*]}" >&2

# The farm test starts its own sshd, munged and Slurm daemons: installing their
# packages must not leave system-wide ones running or starting at boot.
daemon_units=()
declare -A unit_of_package=([openssh-server]=ssh [slurm-wlm]="slurmctld slurmd" [munge]=munge)
for p in "${missing[@]}"; do
  [ -n "${unit_of_package[$p]:-}" ] && read -r -a units <<<"${unit_of_package[$p]}" && daemon_units+=("${units[@]}")
done
policy=/usr/sbin/policy-rc.d
made_policy=0
if [ ${#daemon_units[@]} -gt 0 ] && ! "${as_root[@]}" test -e "$policy"; then
  printf '#!/bin/sh\n# made by tools/install-deps.sh while it installs; removed after\nexit 101\n' |
    "${as_root[@]}" tee "$policy" >/dev/null && "${as_root[@]}" chmod 755 "$policy" && made_policy=1
fi
remove_policy() { [ "$made_policy" -eq 0 ] || "${as_root[@]}" rm -f "$policy"; }
trap remove_policy EXIT

# sudo passes on no environment by default: the front end goes on its command line.
as_root+=(env DEBIAN_FRONTEND=noninteractive)
cannot_install() {
  echo "tools/install-deps.sh: could not install ${missing[*]} (apt-get's message is above)." >&2
  echo "Install them as root:  $by_hand" >&2
  exit 1
}
"${as_root[@]}" apt-get update -qq >&2 || cannot_install

# How much apt will fetch, as it counts it, before it starts (it answers no to its question).
plan_status=0
plan=$("${as_root[@]}" LC_ALL=C apt-get install --assume-no --no-install-recommends "${missing[@]}" 2>&1) ||
  plan_status=$?
if [ "$plan_status" -gt 1 ]; then
  grep '^E: ' <<<"$plan" >&2 || echo "$plan" >&2
  cannot_install
fi
count=$(sed -n 's/.* \([0-9][0-9]*\) newly installed.*/\1/p' <<<"$plan")
download=$(sed -n 's/^Need to get \(.*\) of archives\.$/\1/p' <<<"$plan")  # "LEFT/ALL" when some are cached
download=${download:-nothing}
disk=$(sed -n 's/^After this operation, \(.*\) of additional disk space will be used\.$/\1/p' <<<"$plan")
echo "apt-get will install ${count:-the} packages: ${download%%/*} to download," \
     "${disk:-no more} on disk once installed. Its progress follows." >&2
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2 || cannot_install
if [ ${#daemon_units[@]} -gt 0 ] && [ -d /run/systemd/system ]; then
  "${as_root[@]}" systemctl disable --now "${daemon_units[@]}" >/dev/null 2>&1 || true
fi
