#!/usr/bin/env bash
# The render-farm recipes of the documentation, run as written: the GNU parallel
# command lines over ssh into two hosts and the Slurm job script on a one-machine
# Slurm, each compared with cmp against one whole run; a third host lacks the
# textures, and with --strict its failure must reach the user. The machines are
# those of farm_machines.sh, which removes them all on exit. Needs root; exits
# 77 (skipped) otherwise.
# Every recipe that starts several runs on one machine must give each its share
# of the cores with --jobs.
#   farm_test.sh CMAKE BUILD_DIR SOURCE_DIR DOC_PAGE
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: not root (the farm test makes network namespaces, a user, sshd and Slurm daemons)"
  exit 77
fi
cmake=$1 build=$(realpath "$2") source=$(realpath "$3") doc=$(realpath "$4")
# "ip -n" and "ip netns exec" work in a mount namespace of their own, where they
# make / a slave mount: inside a chroot / is no mount point and that fails.
if ! why=$(unshare -m --propagation unchanged mount --make-rslave / 2>&1); then
  echo "FAILED: making the test's machines (network namespaces entered with \"ip -n\") needs / to" \
       "be a mount point, and \"mount --make-rslave /\" fails here: ${why:-no reason given}." \
       "In a chroot, bind-mount its folder onto itself before entering it" \
       "(mount --bind DIR DIR; chroot DIR), or run the test outside the chroot." >&2
  exit 1
fi
"$source/tools/install-deps.sh" farm

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
give_up() { echo "FAILED: $*" >&2; exit 1; }
. "$(dirname "$0")/farm_machines.sh"

# --- The recipes, taken from the documentation page --------------------------
# Every indented code block of the page goes to a file of its own; the tests
# below pick the blocks by what they do.
blocks=$work/blocks
mkdir "$blocks"
awk -v out="$blocks/block" '
  /^    / { if (!open) { n++; open = 1 } sub(/^    /, ""); print > (out "-" n); next }
  { open = 0 }' "$doc"
ssh_recipes=() local_recipes=() slurm_script='' path_block=''
for block in "$blocks"/block-*; do
  if grep -q '^#SBATCH' "$block"; then
    slurm_script=$block
  elif grep -q -- '--sshlogin' "$block"; then
    ssh_recipes+=("$block")
  elif grep -q 'turn-###\.bmp' "$block"; then
    local_recipes+=("$block")
  elif grep -q '^PATH=' "$block"; then
    path_block=$block
  fi
done
[ ${#ssh_recipes[@]} -eq 2 ] || give_up "expected two parallel recipes over ssh in $doc, found ${#ssh_recipes[@]}"
[ ${#local_recipes[@]} -eq 3 ] || give_up "expected three recipes on one machine (one run, xargs, parallel) in $doc, found ${#local_recipes[@]}"
[ -n "$slurm_script" ] || give_up "no Slurm job script in $doc"
[ -n "$path_block" ] || give_up "no PATH line for ~/.bashrc in $doc"
grep -q -- '--frames 120 ' "${ssh_recipes[1]}" || give_up "the tar-stream recipe no longer renders 120 frames"
for recipe in "${ssh_recipes[@]}" "${local_recipes[@]}" "$slurm_script"; do
  if grep -q -- '--part' "$recipe" && ! grep -q -- '--jobs' "$recipe"; then
    give_up "a recipe runs parts side by side without giving each its share of the cores: $(head -n1 "$recipe")"
  fi
done

# --- The program, installed into a prefix of its own -------------------------
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
printf '0.2 3.1415927 -20 0 0 0 0\n12 1\n13 1\n' >"$work/pose.pos"  # an action plays
render() { "$prefix/bin/modeler-render" -q --strict "$work/pose.pos" --sweep azimuth=0:357 "$@"; }
mkdir "$work/ref-120" "$work/ref-6"
(cd "$work/ref-120" && render --frames 120 --bmp turn-###.bmp)
(cd "$work/ref-6" && render --frames 6 --bmp turn-###.bmp)

# The names of the frames in folder $1, one a line.
frame_names() { (cd "$1" && shopt -s nullglob && for f in turn-*.bmp; do echo "$f"; done); }
frame_count() { frame_names "$1" | wc -l; }

# Whether folder $1 holds exactly the frames of reference $2, byte for byte.
# Files of equal sizes are all equal when their concatenations are: one cmp.
same_frames() {
  local got=$1 ref=$2 names name
  mapfile -t names < <(frame_names "$ref")
  if [ "$(frame_names "$got")" != "$(frame_names "$ref")" ]; then
    echo "the frames in $got are not those of one run: $(frame_count "$got") files"
    return 1
  fi
  if [ "$(cd "$got" && stat -c %s "${names[@]}")" = "$(cd "$ref" && stat -c %s "${names[@]}")" ] &&
    cmp -s <(cd "$got" && cat "${names[@]}") <(cd "$ref" && cat "${names[@]}"); then
    return 0
  fi
  for name in "${names[@]}"; do
    cmp -s "$got/$name" "$ref/$name" || { echo "$name differs from one run's"; return 1; }
  done
}

# A fresh folder for one run, the user's, with the position file in it.
run_folder() {
  mkdir -p "$work/runs/$1"
  cp "$work/pose.pos" "$work/runs/$1/"
  chown -R "$user:" "$work/runs/$1"
  echo "$work/runs/$1"
}

start_machines "$prefix"

# --- The PATH of an ssh command, as the documentation says ---------------------
remote_version() { as_user timeout "$(limit 20)" ssh alpha "$@" </dev/null >/dev/null 2>&1; }
remote_version true || give_up "ssh alpha true does not work"
remote_version modeler-render --version && fail "modeler-render on the PATH of /bin/sh over ssh with no set-up"
remote_version "$prefix/bin/modeler-render" --version || fail "the full path over ssh does not run modeler-render"
usermod -s /bin/bash "$user"
path_line=$(sed "s|/opt/vandrel-modeler|$prefix|g" "$path_block")
echo "$path_line" >>"$home/.bashrc"
remote_version modeler-render --version &&
  fail "a PATH line at the end of Debian's ~/.bashrc reached a non-interactive ssh command"
sed -i '$d' "$home/.bashrc"
sed -i "1i $path_line" "$home/.bashrc"
remote_version modeler-render --version || fail "a PATH line above the guard of ~/.bashrc does not reach ssh"

# --- The recipes over ssh and on one machine ------------------------------------
# Runs recipe file $2 in folder $1 as the user, with the documentation's shared
# folder replaced by that folder; status, output and errors go to $1/.status,
# $1/.out and $1/.err. Extra sed expressions ($3...) change the recipe.
run_recipe() {
  local folder=$1 recipe=$2; shift 2
  sed -e "s|/shared/lamp|$folder|g" "$@" "$recipe" >"$folder/.recipe.sh"
  chown "$user:" "$folder/.recipe.sh"
  local status=0
  as_user timeout "$(limit 60)" bash -c 'cd "$1" && exec bash .recipe.sh' _ "$folder" \
    </dev/null >"$folder/.out" 2>"$folder/.err" || status=$?
  echo "$status" >"$folder/.status"
}
# Says what went wrong with a run that should have given frames $2.
check_run() {
  local folder=$1 ref=$2 what=$3 mismatch
  if [ "$(cat "$folder/.status")" -ne 0 ]; then
    fail "$what: exit status $(cat "$folder/.status"): $(head -c 600 "$folder/.err")"
  elif ! mismatch=$(same_frames "$folder" "$ref"); then
    fail "$what: $mismatch"
  fi
}

for i in "${!local_recipes[@]}"; do
  folder=$(run_folder "local-$i")
  run_recipe "$folder" "${local_recipes[$i]}"
  check_run "$folder" "$work/ref-120" "$(head -n1 "${local_recipes[$i]}")"
done
shared_recipe=${ssh_recipes[0]} tar_recipe=${ssh_recipes[1]}
folder=$(run_folder ssh-shared)
run_recipe "$folder" "$shared_recipe"
check_run "$folder" "$work/ref-120" "parallel over ssh into a shared folder"
folder=$(run_folder ssh-tar)
run_recipe "$folder" "$tar_recipe"
check_run "$folder" "$work/ref-120" "parallel over ssh with a tar stream"
for host in alpha beta; do
  grep -q "Accepted publickey for $user" "$work/$host/sshd.log" || fail "no job ran on $host"
done

# Eight parts of six frames: two parts are empty, which is no failure.
folder=$(run_folder ssh-tar-empty-parts)
run_recipe "$folder" "$tar_recipe" -e 's/--frames 120 /--frames 6 /'
check_run "$folder" "$work/ref-6" "the tar stream with parts that have no frames"
if grep -q 'Cannot stat\|tar:' "$folder/.err"; then
  fail "the tar stream with empty parts complains: $(head -c 600 "$folder/.err")"
fi

# A host without textures: with --strict its jobs fail, and so must the command.
name_hosts broken
for kind in shared tar; do
  recipe=${ssh_recipes[0]} what="parallel over ssh into a shared folder"
  [ "$kind" = tar ] && recipe=$tar_recipe what="parallel over ssh with a tar stream"
  folder=$(run_folder "broken-host-$kind")
  run_recipe "$folder" "$recipe"
  if [ "$(cat "$folder/.status")" -eq 0 ]; then
    fail "$what, one host without textures: exit status 0 with $(frame_count "$folder") of 120 frames"
  elif ! grep -q -- '--strict: the texture' "$folder/.err"; then
    fail "$what, one host without textures: the user is not told why: $(head -c 600 "$folder/.err")"
  fi
done
grep -q "Accepted publickey for $user" "$work/broken/sshd.log" || fail "no job ran on the host without textures"
name_hosts beta

# --- The Slurm job script on the one-machine Slurm ------------------------------
wait_for 30 node_idle ||
  give_up "the Slurm node is not ready: $(tail -n5 "$slurm/slurmctld.log" "$slurm/slurmd.log" 2>&1)"

# The script as written, and with arrays that start elsewhere or step; all at once.
arrays=("" 1-4 1-7:2 "1,2,5,6")
job_ids=()
for i in "${!arrays[@]}"; do
  folder=$(run_folder "slurm-$i")
  cp "$slurm_script" "$folder/turn.sbatch"
  chown "$user:" "$folder/turn.sbatch"
  id=$(as_user timeout "$(limit 20)" bash -c 'cd "$1" && shift && exec sbatch --parsable "$@" turn.sbatch' _ \
    "$folder" ${arrays[$i]:+--array=${arrays[$i]}} </dev/null) || give_up "sbatch refused turn.sbatch"
  job_ids+=("$id")
done
wait_for 60 jobs_done || fail "the Slurm jobs did not end within 60 s: $(in_ns "$head_ns" squeue)"
# The state of each task of job $1, one a line.
task_states() { in_ns "$head_ns" scontrol -o show job "$1" | grep -o 'JobState=[A-Z_]*' | sort | uniq -c; }
for i in 0 1 2; do
  what="sbatch ${arrays[$i]:+--array=${arrays[$i]} }turn.sbatch"
  states=$(task_states "${job_ids[$i]}")
  if [ "$(echo "$states" | awk '{print $2}')" != JobState=COMPLETED ]; then
    fail "$what: the tasks ended $(tr -s '\n ' ' ' <<<"$states"): $(cat "$work/runs/slurm-$i"/turntable-*.log | head -c 600)"
  elif ! mismatch=$(same_frames "$work/runs/slurm-$i" "$work/ref-120"); then
    fail "$what: $mismatch"
  fi
done
folder=$work/runs/slurm-3
if ! task_states "${job_ids[3]}" | grep -q FAILED; then
  fail "sbatch --array=1,2,5,6 turn.sbatch: no task failed, with $(frame_count "$folder") of 120 frames"
elif ! grep -q 'evenly spaced' "$folder"/turntable-*.log; then
  fail "sbatch --array=1,2,5,6 turn.sbatch: the logs do not say why it failed"
fi

if [ "$failures" -eq 0 ]; then
  echo "the farm recipes gave the frames of one run: xargs and parallel on one machine," \
       "parallel over ssh into two hosts (a shared folder, a tar stream) and a Slurm job array;" \
       "a host without textures made the command fail"
  exit 0
fi
show_machine_logs
exit 1
