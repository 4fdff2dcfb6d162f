#!/usr/bin/env bash
# The man pages against the programs' --help: every option --help names is in
# the page's OPTIONS with the same words for its argument and no other; the
# page has the sections a man page is read for and renders without groff
# warnings; the examples of modeler-render's page run as written.
# The modeler takes no options: the build tool that answers help2man for it
# (MANUAL_DIR/modeler) stands in for its --help, and its page lists none.
#   man_page_test.sh BIN_DIR MAN_DIR MANUAL_DIR
set -euo pipefail
bin=$(realpath "$1") man_dir=$(realpath "$2") manual_dir=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# "--set INDEX=VALUE", "-q, --quiet": an option table's entries in --help, one a line.
help_options() {
  sed -n 's/^  \(\(-[a-zA-Z], \)\{0,1\}--[a-z][-a-z]*\( [^ ]\{1,\}\)\{0,1\}\)\(  .*\)\{0,1\}$/\1/p'
}
# The same from the page's source: the tag line after each .TP, without fonts and escapes.
page_options() {
  awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' |
    sed 's/\\f[BIRP]//g; s/\\[/,]//g; s/\\-/-/g' | grep '^-' || true
}

for program in modeler modeler-render; do
  page=$man_dir/$program.1.gz
  [ -f "$page" ] || { fail "$page was not built"; continue; }
  helper=$bin/$program
  [ "$program" = modeler ] && helper=$manual_dir/modeler
  env -u DISPLAY -u WAYLAND_DISPLAY "$helper" --help >"$work/$program.help"
  help_options <"$work/$program.help" | sort >"$work/$program.help-options"
  zcat "$page" | page_options | sort >"$work/$program.page-options"
  if [ "$program" = modeler ]; then
    grep -q "ignores its command-line arguments" "$work/$program.help" ||
      fail "modeler's manual text does not say that it takes no options"
  else
    [ -s "$work/$program.help-options" ] || fail "no options found in $program --help"
  fi
  diff -u --label "$program --help" --label "$program(1)" "$work/$program.help-options" \
    "$work/$program.page-options" >&2 || fail "$program(1) and $program --help name other options"

  for section in NAME SYNOPSIS DESCRIPTION OPTIONS '"EXIT STATUS"' FILES EXAMPLES '"SEE ALSO"'; do
    zcat "$page" | grep -qx "\.SH $section" || fail "$program(1) has no $section section"
  done
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "$program(1) renders with warnings: $warnings"
  # The page says what the program is, and where its textures come from.
  MANWIDTH=80 man -l "$page" 2>/dev/null | col -bx >"$work/$program.txt"
  grep -Eq "^ +$program +- " "$work/$program.txt" || fail "$program(1) has no NAME line"
  grep -q "/usr/share/vandrel-modeler" "$work/$program.txt" || fail "$program(1) does not name the data folder"
done

# modeler-render's examples as the page shows them, in a folder with the pose files they name.
mkdir "$work/examples"
cd "$work/examples"
for pose in pose start end; do
  {
    echo "0.523599 0.785398 -20.000000 0.000000 0.000000 1.000000 0.000000"
    for control in $(seq 0 16); do echo "$control 0.000000"; done
  } >"$pose.pos"
done
sed -i '1s/0.785398/-0.785398/; 5s/ 0.000000/ 2.000000/' end.pos
examples=$(sed -n '/^Examples:$/,$ s/^  \$ //p' "$work/modeler-render.help")
[ "$(wc -l <<<"$examples")" -ge 2 ] || fail "modeler-render --help shows fewer than two examples"
while IFS= read -r example; do
  [ -n "$example" ] || continue
  echo "Running: $example"
  if ! env -u DISPLAY -u WAYLAND_DISPLAY PATH="$bin:$PATH" bash -c "$example -q" >"$work/example.log" 2>&1; then
    cat "$work/example.log" >&2
    fail "the example failed: $example"
  fi
done <<<"$examples"
for written in pose.bmp hop.mp4 hop-000.bmp hop-080.bmp; do
  [ -s "$written" ] || fail "the examples did not write $written"
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "The man pages name the options --help names, with their sections; the examples run."
