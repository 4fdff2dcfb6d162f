#!/usr/bin/env bash
# Installs the npm packages the tests use into a folder of the build tree, not
# globally: the Khronos glTF Validator. Once installed it works offline; it is
# fetched only when missing.
#   tools/install-npm-tools.sh BUILD_DIR   - installs into BUILD_DIR/npm
set -euo pipefail
build_dir=${1:?usage: tools/install-npm-tools.sh BUILD_DIR}
prefix="$build_dir/npm"
validator_version=2.0.0-dev.3.10

installed="$prefix/node_modules/gltf-validator/package.json"
if [ -f "$installed" ] && grep -q "\"version\": \"$validator_version\"" "$installed"; then
  exit 0
fi
mkdir -p "$prefix"
echo "Installing gltf-validator $validator_version into $prefix" >&2
if ! npm install --prefix "$prefix" --prefer-offline --no-audit --no-fund --loglevel=error \
       "gltf-validator@$validator_version" >/dev/null; then
  echo "tools/install-npm-tools.sh: could not fetch gltf-validator $validator_version from the npm" >&2
  echo "registry (npm's message is above); run this again where the registry can be reached." >&2
  exit 1
fi
