#!/usr/bin/env bash
# The browser that opens the .glb files, as a user who is not root: where user
# namespaces are allowed, Chromium runs in its sandbox; where they are refused
# (bubblewrap's --disable-userns, as on machines that switch them off) it has no
# usable sandbox, and the page must still be drawn, without it, saying so. As
# root the user is a throwaway one; otherwise the test runs as its caller.
#   browser_sandbox_test.sh NODE CHROMIUM NPM_DIR MODELER_RENDER SOURCE_DIR
set -euo pipefail
node=$1 chromium=$2 modules=$(realpath "$3")/node_modules render=$(realpath "$4") source=$(realpath "$5")
work=$(mktemp -d)
chmod 755 "$work"
user=
cleanup() {
  [ -z "$user" ] || userdel "$user" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
[ -d "$modules/puppeteer-core" ] || { echo "FAILED: run tools/install-npm-tools.sh BUILD_DIR first" >&2; exit 1; }

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=vmbrowser$$
  useradd --no-create-home --home-dir "$work" --shell /bin/sh "$user"
  as_user=(runuser -u "$user" --)
fi
"$render" --size 64x48 --gltf "$work/lamp.glb"
chmod 644 "$work/lamp.glb"
said_unsandboxed='running it with --no-sandbox'

# Each case: its name, what runs the browser script, and whether Chromium can
# have its sandbox there (user namespaces for this user).
userns=no
"${as_user[@]}" unshare --user true 2>/dev/null && userns=yes
cases=("plain||$userns"
       "refused|bwrap --dev-bind / / --unshare-user --disable-userns --|no")
for entry in "${cases[@]}"; do
  IFS='|' read -r name wrapper sandbox <<<"$entry"
  read -r -a wrapper <<<"$wrapper"
  out=$work/$name
  mkdir "$out"
  [ -z "$user" ] || chown "$user:" "$out"
  status=0
  (cd "$out" && "${as_user[@]}" env HOME="$out" TMPDIR="$out" "${wrapper[@]}" "$node" \
     "$source/tests/e2e/render_gltf_three.js" "$modules" "$chromium" 64x48 "$work/lamp.glb" "$out/lamp") \
    >"$out.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name: the browser script ended with $status: $(tail -n 5 "$out.log")"
  for picture in lit spot-off no-lamp rug; do
    [ -s "$out/lamp-$picture.bmp" ] || fail "$name: no picture lamp-$picture.bmp"
  done
  if [ "$sandbox" = yes ]; then
    grep -qF "$said_unsandboxed" "$out.log" && fail "$name: Chromium ran without its sandbox, which works here"
  else
    grep -qF "$said_unsandboxed" "$out.log" || fail "$name: it did not say that Chromium ran without its sandbox"
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "Chromium drew the page with its sandbox where it can ($userns here) and without it where user namespaces are refused."
