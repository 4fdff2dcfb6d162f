#!/usr/bin/env bash
# The farm test inside a chroot, whose / is no mount point, so that the network
# namespaces' "mount --make-rslave /" fails: it must end at once with exit 1,
# naming the step and what it needs rather than the bare mount error. The chroot
# is bind mounts of this machine's folders in a mount namespace of its own,
# gone when the test ends. Needs root; exits 77 (skipped) otherwise.
#   farm_chroot_test.sh CMAKE BUILD_DIR SOURCE_DIR DOC_PAGE
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: not root (the chroot is made of bind mounts)"
  exit 77
fi
cmake=$1 build=$(realpath "$2") source=$(realpath "$3") doc=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir "$root"
# The folders of a Debian system, and its top-level links into /usr.
folders=(usr etc var dev proc sys run tmp)
for folder in "${folders[@]}"; do mkdir "$root/$folder"; done
for link in bin sbin lib lib32 lib64 libx32; do
  [ -L "/$link" ] && ln -s "$(readlink "/$link")" "$root/$link"
done
mkdir -p "$root$source" "$root$build"

status=0
unshare -m --propagation private bash -c '
  root=$1 source=$2 build=$3
  shift 3
  for folder in usr etc var dev proc sys run; do mount --rbind "/$folder" "$root/$folder"; done
  mount --bind /tmp "$root/tmp"
  mount --bind "$source" "$root$source"
  mount --bind "$build" "$root$build"
  exec chroot "$root" "$@"' _ "$root" "$source" "$build" \
  "$source/tests/e2e/farm_test.sh" "$cmake" "$build" "$source" "$doc" >"$work/out" 2>"$work/err" ||
  status=$?

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
[ "$status" -eq 1 ] || fail "in a chroot the farm test's exit status is $status, not 1"
for said in "making the test's machines" "needs / to be a mount point" "mount --make-rslave /" \
            "mount --bind DIR DIR"; do
  grep -qF -- "$said" "$work/err" || fail "in a chroot the farm test did not say \"$said\""
done
if [ "$failures" -ne 0 ]; then
  echo "--- the farm test's standard output, then standard error:" >&2
  cat "$work/out" "$work/err" >&2
  exit 1
fi
echo "In a chroot the farm test named the step and what it needs: $(head -c 120 "$work/err")..."
