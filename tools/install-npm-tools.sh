#!/usr/bin/env bash
# Installs the npm packages the tests use into a folder of the build tree, not
# globally: the Khronos glTF Validator, and three.js with puppeteer-core, which
# open the .glb files in Debian's Chromium (puppeteer-core brings no browser of
# its own; its 24 line still runs on Debian's Node 20). Once installed they work
# offline; they are fetched only when missing.
#   tools/install-npm-tools.sh BUILD_DIR   - installs into BUILD_DIR/npm
set -euo pipefail
build_dir=${1:?usage: tools/install-npm-tools.sh BUILD_DIR}
prefix="$build_dir/npm"
packages=(gltf-validator@2.0.0-dev.3.10 three@0.188.0 puppeteer-core@24.43.1)

installed() {  # NAME@VERSION: that version is in the folder
  local name=${1%@*} version=${1##*@}
  local manifest="$prefix/node_modules/$name/package.json"
  [ -f "$manifest" ] && grep -q "\"version\": \"$version\"" "$manifest"
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
mkdir -p "$prefix"
echo "Installing ${missing[*]} into $prefix" >&2
if ! PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$prefix" --prefer-offline --no-audit \
       --no-fund --loglevel=error "${packages[@]}" >/dev/null; then
  echo "tools/install-npm-tools.sh: could not fetch ${missing[*]} from the npm registry" >&2
  echo "(npm's message is above); run this again where the registry can be reached." >&2
  exit 1
fi
