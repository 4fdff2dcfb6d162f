#!/usr/bin/env bash
# modeler-render's bash completion as bash-completion runs it: a table of command
# lines, each split into words as bash splits them (COMP_WORDBREAKS makes = and :
# words of their own), the function called, COMPREPLY compared. Every output
# --help lists completes file names; the words it offers after --quality,
# --mode, --interpolate, --video-format and --preset are those the program takes; unknown
# words, unreadable folders and names with spaces give no error; shell options
# such as pipefail change nothing and a shell reads --help once; and a new bash
# finds the installed script by itself.
#   completion_test.sh SCRIPT BIN_DIR CMAKE BUILD_DIR
set -uo pipefail
export LC_ALL=C
script=$(realpath "$1") bin=$(realpath "$2") cmake=$3 build=$(realpath "$4")
loader=/usr/share/bash-completion/bash_completion
[ -f "$loader" ] || { echo "FAILED: $loader is missing (Debian package bash-completion)" >&2; exit 1; }
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# A folder of position files and others, one with a space, a subfolder, and one nobody may read.
cd "$work"
mkdir scene sub locked "with space"
touch scene/a.pos scene/b.pos "scene/my pose.pos" scene/notes.txt scene/shot.bmp sub/c.pos "with space/d.pos"
chmod 000 locked
cd scene
ln -s ../sub sub

PATH=$bin:$PATH
. "$loader"
. "$script"

# The words of a command line as bash splits them for completion: at unquoted
# blanks, and a run of = or : (of COMP_WORDBREAKS) is a word of its own.
split_line() {
  local line=$1 word= i c
  split_words=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [ "$c" = '\' ]; then
      word+=${line:i:2}; i=$((i + 1))
    elif [ "$c" = ' ' ]; then
      [ -n "$word" ] && split_words+=("$word"); word=
    elif [[ $c == [=:] ]]; then
      [ -n "$word" ] && [[ $word != [=:]* ]] && { split_words+=("$word"); word=; }
      word+=$c
    else
      [[ $word == [=:]* ]] && { split_words+=("$word"); word=; }
      word+=$c
    fi
  done
  split_words+=("$word")
}

# The completions of the line typed so far, sorted, one a line (a folder with a
# slash), then anything the function wrote or a failing status.
complete_line() {
  split_line "$1"
  COMP_WORDS=("${split_words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _modeler_render modeler-render "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>"$work/stderr"
  local status=$? reply
  for reply in "${COMPREPLY[@]}"; do
    [ -d "$reply" ] && [[ $reply != */ ]] && reply+=/
    echo "$reply"
  done | sort
  [ -s "$work/stderr" ] && { echo "stderr:"; cat "$work/stderr"; }
  [ "$status" -eq 0 ] || echo "status $status"
}

# Each case: the line as typed up to the cursor, then after | the completions
# expected (a space between them; ? stands for a space in a name). Readline puts
# a completion in place of the text after the last = or :, so that is all a
# completion holds.
cases=(
  'modeler-render --q|--quality --quiet'
  'modeler-render -|@options'
  'modeler-render --quality |high low medium poor'
  'modeler-render --quality m|medium'
  'modeler-render --quality=l|low'
  'modeler-render --mode |flat normal wireframe'
  'modeler-render --mode=w|wireframe'
  'modeler-render --interpolate |linear smooth'
  'modeler-render --preset v|veryfast veryslow'
  'modeler-render --crf |'
  'modeler-render --jobs |'
  'modeler-render --jo|--jobs'
  'modeler-render --antialias |1 2 3 4 5 6 7 8'
  'modeler-render --antialias=|1 2 3 4 5 6 7 8'
  'modeler-render --an|--antialias'
  'modeler-render --video-format |gif mp4 webm'
  'modeler-render --video-format=w|webm'
  'modeler-render --set 1|10= 11= 12= 13= 14= 15= 16= 1='
  'modeler-render --set l|look-x= look-y= look-z='
  'modeler-render --sweep a|azimuth='
  'modeler-render --sweep=el|elevation='
  'modeler-render --set azimuth=|'
  'modeler-render --sweep 3=0:|'
  'modeler-render --key 0=|a.pos b.pos my?pose.pos sub/'
  'modeler-render --key 12=sub/|sub/c.pos'
  'modeler-render --key 12=m|my?pose.pos'
  'modeler-render --key=7=b|b.pos'
  'modeler-render --key |'
  'modeler-render |a.pos b.pos my?pose.pos sub/'
  'modeler-render --frames 3 |a.pos b.pos my?pose.pos sub/'
  'modeler-render --bmp |a.pos b.pos my?pose.pos notes.txt shot.bmp sub/'
  'modeler-render --bmp=n|notes.txt'
  'modeler-render --png |a.pos b.pos my?pose.pos notes.txt shot.bmp sub/'
  'modeler-render --png=s|shot.bmp sub/'
  'modeler-render --size |'
  'modeler-render --bogus x|'
  'modeler-render --bogus |a.pos b.pos my?pose.pos sub/'
  'modeler-render --quality bogus|'
  'modeler-render ../locked/|'
  'modeler-render --bmp ../locked/|'
  'modeler-render --key 0=../locked/|'
  'modeler-render ../with\ space/|../with?space/d.pos'
  'modeler-render --bmp ../with\ sp|../with?space/'
)
options=$(modeler-render --help | sed -n 's/^  \(-[a-zA-Z], \)\{0,1\}\(--[a-z][-a-z]*\).*/\1\2/p' |
          tr -d , | tr ' ' '\n' | sort -u | tr '\n' ' ')
for entry in "${cases[@]}"; do
  line=${entry%|*} expected=${entry##*|}
  [ "$expected" = @options ] && expected=${options% }
  got=$(complete_line "$line" | tr ' \n' '? ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "'$line': got [$got], expected [$expected]"
done

# Every output --help lists takes a file name: any file is offered after it.
file_options=$(modeler-render --help | sed -n 's/^  \(--[a-z][-a-z]*\) FILE .*/\1/p')
[ "$(wc -w <<<"$file_options")" -ge 7 ] || fail "--help lists too few outputs: [$file_options]"
for option in $file_options; do
  got=$(complete_line "modeler-render $option n" | tr '\n' ' ')
  [ "$got" = "notes.txt " ] || fail "'modeler-render $option n': got [$got], expected [notes.txt]"
done

# In a new shell with pipefail on, through a program whose --help runs on with
# filler far past a pipe's buffer: completions match the real program's, and
# six of them run --help once (the shell keeps what it read).
counting=$work/counting
mkdir "$counting"
cat >"$counting/modeler-render" <<WRAPPER
#!/usr/bin/env bash
if [ "\${1-}" = --help ]; then
  echo run >>"$work/help-runs"
  "$bin/modeler-render" --help
  head -c 1048576 /dev/zero | tr '\\0' '#' | fold -w 64
  exit 0
fi
exec "$bin/modeler-render" "\$@"
WRAPPER
chmod +x "$counting/modeler-render"
cat >"$work/six.sh" <<'DRIVER'
set -o pipefail
. "$1"
. "$2"
shift 2
for line in "$@"; do
  read -r -a COMP_WORDS <<<"$line"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line} COMPREPLY=()
  _modeler_render modeler-render "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" ||
    echo "status $?"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
  echo
done
DRIVER
six_lines=('modeler-render --png n' 'modeler-render --bmp n' 'modeler-render --video n'
           'modeler-render --q' 'modeler-render --set 1' 'modeler-render --sweep a')
expected=$(for line in "${six_lines[@]}"; do complete_line "$line" | tr '\n' ' '; echo; done)
got=$(PATH=$counting:$PATH bash --norc --noprofile "$work/six.sh" "$loader" "$script" "${six_lines[@]}" 2>&1)
[ "$got" = "$expected" ] || fail "with pipefail and a long --help: got [$got], expected [$expected]"
help_runs=$(wc -l <"$work/help-runs" 2>/dev/null || echo 0)
[ "$help_runs" -eq 1 ] || fail "six completions in one shell ran modeler-render --help $help_runs times, not once"

# The words offered are the ones the program takes, and all of them: the
# program's refusal of another word lists its words.
for option in --quality --mode --interpolate --video-format --preset; do
  output=(--values "$work/words.csv")  # never written: a.pos is refused first
  case $option in --video-format | --preset) output=(--video "$work/words.mp4") ;; esac
  offered=$(complete_line "modeler-render $option " | tr '\n' ' ')
  refusal=$(modeler-render --key 0=a.pos "$option" bogus "${output[@]}" 2>&1 | sed -n 's/.* is not \(.*\)$/\1/p')
  taken=$(sed 's/, / /g; s/ or / /' <<<"$refusal" | tr ' ' '\n' | sort | tr '\n' ' ')
  [ -n "$refusal" ] && [ "$offered" = "$taken" ] || fail "after $option the completion offers [$offered], the program takes [$taken]"
  for word in $offered; do
    modeler-render --key 0=a.pos "$option" "$word" "${output[@]}" >/dev/null 2>&1 ||
      true  # a.pos is empty: what matters is that the word passed the parse
    modeler-render --key 0=a.pos "$option" "$word" "${output[@]}" 2>&1 | grep -q -- "$option" &&
      fail "modeler-render refuses $option $word, which the completion offers"
  done
done

# A new bash with bash-completion finds the installed script through XDG_DATA_DIRS.
if "$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
  installed=$work/prefix/share/bash-completion/completions/modeler-render
  [ -f "$installed" ] || fail "cmake --install puts no $installed"
  found=$(env -i HOME="$work" PATH="$work/prefix/bin:/usr/bin:/bin" XDG_DATA_DIRS="$work/prefix/share" \
          bash --norc --noprofile -c ". $loader; _completion_loader modeler-render; complete -p modeler-render" 2>&1)
  [ "$found" = "complete -F _modeler_render modeler-render" ] || fail "a new bash finds no completion: $found"
else
  cat "$work/install.log" >&2
  fail "cmake --install failed"
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "${#cases[@]} command lines complete as they should; the words match the program's."
