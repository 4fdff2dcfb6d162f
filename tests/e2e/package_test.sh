#!/usr/bin/env bash
# The Debian package as CPack makes it from the build tree: one .deb named after
# the package, version and architecture, holding both programs, the textures,
# the desktop entry with its icon and the documents, the man pages, the bash
# completion and the AppStream metadata, whose Depends name the package of
# every shared library the programs need, and on which Debian's lintian finds
# no error and no warning. Every picture and page the README and the pages of
# docs/ show or link is in the package, where the link leads from the
# installed page. The packaged modeler-render writes a web page with no network.
#   package_test.sh CPACK BUILD_DIR VERSION SOURCE_DIR LINTIAN
set -euo pipefail
cpack=$1 build=$2 version=$3 source=$4 lintian=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAILED: cpack could not make the package" >&2
  exit 1
fi
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAILED: expected one .deb, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "vandrel-modeler_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vandrel-modeler ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"

# Every file the install puts in place, under /usr.
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in usr/bin/modeler usr/bin/modeler-render usr/share/applications/vandrel-modeler.desktop \
            usr/share/icons/hicolor/256x256/apps/vandrel-modeler.png \
            usr/share/vandrel-modeler/{wood,monster,old_man,nemo,front,steel}.bmp \
            usr/share/doc/vandrel-modeler/{README.md,LICENSE,CHANGELOG.md,copyright,changelog.gz} \
            usr/share/man/man1/{modeler,modeler-render}.1.gz \
            usr/share/bash-completion/completions/modeler-render \
            usr/share/metainfo/org.example.VandrelModeler.metainfo.xml \
            usr/share/doc/vandrel-modeler/docs/{screenshot.png,moods-actions.png,hop.gif,pov-ray.png}; do
  grep -qx "\./$file" <<<"$contents" || fail "the package lacks /$file"
done

# The local targets of the pictures and links of the README and docs/*.md as they
# are now, each relative to the source tree, where the package keeps it under its
# documents folder.
doc_dir=usr/share/doc/vandrel-modeler
linked_targets() {
  local page dir target
  for page in "$source/README.md" "$source"/docs/*.md; do
    dir=$(dirname "$page")
    # ![alt](target "title"), [text](target#part) and <img src="target">.
    { grep -oE '\]\([^)[:space:]]+' "$page" | sed 's/^](//' || true
      grep -oE '<img[^>]*src="[^"]+"' "$page" | sed 's/.*src="//; s/"$//' || true
    } | sed -E 's/#.*//; /^$|^[a-z]+:/d' | while read -r target; do
      realpath -m --relative-to="$source" "$dir/$target"
    done
  done | sort -u
}
targets=$(linked_targets)
pictures=$(grep -E '\.(png|gif|jpg|svg)$' <<<"$targets" || true)
[ -n "$pictures" ] || fail "found no pictures in the README and docs/*.md"
echo "Pictures the documents show: $(tr "\n" " " <<<"$pictures")"
for target in $targets; do
  [ -f "$source/$target" ] || { fail "a document links $target, which the source tree lacks"; continue; }
  grep -qx "\./$doc_dir/$target" <<<"$contents" || fail "a document links $target, which the package lacks"
done

# The packages that hold the libraries the packaged program needs, as this
# machine resolves them, must all be among the Depends.
depends=$(field Depends)
echo "Depends: $depends"
# The package names of Depends, one a line, alternatives included.
depended=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | sed '/^$/d')
depends_on() { grep -qxF "$1" <<<"$depended"; }
dpkg-deb --extract "$deb" "$work/root"
needed=
for program in "$work"/root/usr/bin/modeler "$work"/root/usr/bin/modeler-render; do
  libraries=$(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
  [ -n "$libraries" ] || fail "no shared libraries found in $(basename "$program")"
  needed="$needed $libraries"
done
for library in $(tr ' ' '\n' <<<"$needed" | sort -u); do
  # Lines of "package[:arch][, package...]: path"; any of the packages will do.
  owners=$(dpkg-query --search "*/$library" 2>/dev/null | sed 's|: /.*||' | tr ',' '\n' \
           | sed 's/^ *//; s/:.*//' | sort -u)
  [ -n "$owners" ] || { fail "no package holds $library"; continue; }
  found=no
  for owner in $owners; do
    depends_on "$owner" && found=yes
  done
  [ "$found" = yes ] || fail "$library comes from $(echo $owners), which Depends does not name"
done
# The toolkit, GLU and the C++ runtime by name, as apt must bring them, and
# three.js, which modeler-render --html reads when it writes a web page.
for package in libfltk1.3 libfltk-gl1.3 libglu1-mesa libegl1 libstdc++6 libc6 libjs-three; do
  depends_on "$package" || fail "Depends lacks $package"
done

# The packaged modeler-render writes a web page with no network at all (a
# network namespace of its own), from the folder it is installed in and the
# three.js that Depends brings: the page holds three.js and its licence.
no_network=(unshare --net)
[ "$(id -u)" -eq 0 ] || no_network=(unshare --net --map-root-user)
if ! "${no_network[@]}" true 2>/dev/null; then
  fail "unshare cannot make a network namespace here, to run the program with no network"
elif ! (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "${no_network[@]}" \
          "$work/root/usr/bin/modeler-render" -q --html lamp.html) 2>"$work/html.err"; then
  cat "$work/html.err" >&2
  fail "the packaged modeler-render --html lamp.html failed with no network"
else
  three=/usr/share/javascript/three/build/three.min.js
  grep -qF "$(head -c 200 "$three")" "$work/lamp.html" || fail "lamp.html does not hold $three"
  grep -qF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$work/lamp.html" ||
    fail "lamp.html does not hold three.js's licence notice"
  grep -q 'id="scene" type="model/gltf-binary;base64">Z2xURg' "$work/lamp.html" ||
    fail "lamp.html holds no .glb"
  echo "The packaged modeler-render wrote lamp.html ($(stat -c %s "$work/lamp.html") bytes) with no network."
fi

# The copyright file in Debian's machine-readable form, and the changelog a
# Debian changelog whose latest entry is this version.
doc=$work/root/usr/share/doc/vandrel-modeler
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^ Permission is hereby granted, free of charge' "$doc/copyright" || fail "the copyright file lacks the licence"
zcat "$doc/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's latest entry is not $version"

# man finds the pages where apt puts them, as "man modeler-render" does.
for program in modeler modeler-render; do
  page=$(MANWIDTH=80 man -M "$work/root/usr/share/man" "$program" 2>&1) || fail "man $program: $page"
  grep -q "^NAME" <<<"$page" || fail "man $program shows no page"
done

# Debian's lintian: no error and no warning; what it only notes is shown.
[ -x "$lintian" ] || { fail "lintian (Debian package lintian) was not found when the build was configured"; lintian=false; }
if ! "$lintian" --fail-on error,warning --display-level '>=info' "$deb" >"$work/lintian.txt" 2>&1; then
  cat "$work/lintian.txt" >&2
  fail "lintian finds errors or warnings in the package"
fi
grep -E '^[EWIP]: ' "$work/lintian.txt" || true

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "The package holds what it should, depends on the packages of its libraries and is clean for lintian."
